#pragma once
// The Qt objects behind the program side's handles. Internal to the platform layer.
#include "platform/Bars.h"
#include "platform/Controls.h"
#include "platform/Forms.h"
#include "platform/Handles.h"
#include "platform/Menus.h"
#include "platform/RichEdit.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QToolBar>
#include <QWidget>

class EditorView;

namespace native {

template <class Handle>
struct QtTypeOf;
template <>
struct QtTypeOf<TWidgetHandle> {
    using type = QWidget;
};
template <>
struct QtTypeOf<TLabelHandle> {
    using type = QLabel;
};
template <>
struct QtTypeOf<TToolBarHandle> {
    using type = QToolBar;
};
template <>
struct QtTypeOf<TMenuHandle> {
    using type = QMenu;
};
template <>
struct QtTypeOf<TActionHandle> {
    using type = QAction;
};
template <>
struct QtTypeOf<TObjectHandle> {
    using type = QObject;
};
template <>
struct QtTypeOf<TEditorHandle> {
    using type = EditorView;
};

// A handle is the Qt object's own address, so both ways are free.
template <class Handle>
typename QtTypeOf<Handle>::type* Object(Handle* handle)
{
    return reinterpret_cast<typename QtTypeOf<Handle>::type*>(handle);
}

inline TWidgetHandle* Handle(QWidget* widget) { return reinterpret_cast<TWidgetHandle*>(widget); }
inline TLabelHandle* Handle(QLabel* label) { return reinterpret_cast<TLabelHandle*>(label); }
inline TToolBarHandle* Handle(QToolBar* bar) { return reinterpret_cast<TToolBarHandle*>(bar); }
inline TMenuHandle* Handle(QMenu* menu) { return reinterpret_cast<TMenuHandle*>(menu); }
inline TActionHandle* Handle(QAction* action) { return reinterpret_cast<TActionHandle*>(action); }
inline TObjectHandle* Handle(QObject* object) { return reinterpret_cast<TObjectHandle*>(object); }
inline TEditorHandle* Handle(EditorView* editor) { return reinterpret_cast<TEditorHandle*>(editor); }

} // namespace native

inline QWidget* WidgetOf(const TControl& control) { return native::Object(control.Handle()); }
inline EditorView* WidgetOf(const TRichEdit& edit) { return native::Object(edit.Handle()); }
inline QMenu* MenuOf(const TMenuItem& item) { return native::Object(item.MenuHandle()); }
inline QMenu* MenuOf(const TPopupMenu& popup) { return native::Object(popup.Handle()); }
// The client area of a form: what its controls and editor are placed on.
QWidget* ClientWidgetOf(const TForm& form);
// The form whose Find or Replace dialog the window is; nullptr for any other window.
const TForm* FindDialogFormOf(const QWidget* window);
inline QToolBar* BarOf(const TToolBar& bar) { return native::Object(bar.Handle()); }
