#pragma once
// The Qt side of a form. Internal to the platform layer.
#include "platform/Forms.h"

#include <QDialog>
#include <QDropEvent>
#include <QMainWindow>
#include <QMdiSubWindow>
#include <QPointer>
#include <memory>

class QMdiArea;
class QAction;
class QMimeData;

class FrameWindow : public QMainWindow {
public:
    explicit FrameWindow(TForm* form) : form_(form) {}
    TForm* Form() const { return form_; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    TForm* form_;
};

class ChildWindow : public QMdiSubWindow {
public:
    explicit ChildWindow(TForm* form) : form_(form) {}

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    TForm* form_;
};

class DialogWindow : public QDialog {
public:
    explicit DialogWindow(TForm* form) : form_(form) {}
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    TForm* form_;
};

struct TFormHost {
    TForm* form = nullptr;
    // Lives as long as the form: a deferred release checks it.
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);

    // MDI frame
    QPointer<FrameWindow> frame;
    QMdiArea* mdi = nullptr;
    std::vector<TForm*> children; // in creation order, released ones until destroyed
    TForm* activeChild = nullptr;
    int childrenCreated = 0; // since none was open: places the next one
    std::vector<QAction*> windowListActions;
    bool acceptsDrops = false;
    // Showing the frame makes Qt activate windows again: not an activation by the user.
    bool showingFrame = false;
    // The frame's own handlers are gone: its windows end without any more events.
    bool destroying = false;

    // MDI child
    QPointer<ChildWindow> sub;
    QWidget* content = nullptr;

    // normal form
    QPointer<DialogWindow> dialog;

    QWidget* Window() const;
    TFormHost* FrameHost() const;

    void MergeMenus();
    void RebuildWindowList();
    void ChildActivated(TForm* child);
    void ActivateNextChild(TForm* leaving);
    void DeliverDrop(const std::vector<AnsiString>& items);
};

// The frame host that the drops on any of its windows go to.
TFormHost* FrameHostOf(QWidget* widget);
// A drop's items: local files as paths, anything else as its text.
std::vector<AnsiString> DroppedItems(const QMimeData* mime);
// Dropped files are opened, never taken: the source is told they were copied, so that it keeps
// them, also where it proposed a move. A source that offers no copy is refused.
void AcceptFilesAsCopy(QDropEvent* event);
