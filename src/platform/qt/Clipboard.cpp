/*
 * Answers whether the clipboard holds text from a flag that is kept up to date in the background.
 * Each change notice from Qt runs a refresh, which reads the program's own data directly or, on
 * X11, asks the foreign owner for its list of formats. That answer arrives later as a native event
 * and sets the flag, so a query returns at once, with false while an answer is outstanding. The
 * watch is made at the first query and belongs to the application object, which must therefore
 * exist by then.
 */
#include "platform/Clipboard.h"

#include <QAbstractNativeEventFilter>
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QPointer>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// Waits for the server's reply, so it is for setup and not for each refresh. The atom is created
// if no program has named it yet; a failed request gives XCB_ATOM_NONE.
xcb_atom_t Atom(xcb_connection_t* x11, const char* name)
{
    const xcb_intern_atom_cookie_t cookie = xcb_intern_atom(x11, 0, uint16_t(strlen(name)), name);
    // xcb hands over replies allocated with malloc, so they are released with free.
    const std::unique_ptr<xcb_intern_atom_reply_t, void (*)(void*)> reply(xcb_intern_atom_reply(x11, cookie, nullptr),
                                                                          std::free);
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

// Whether the clipboard holds text, kept from Qt's notices that it changed, so that the Paste
// button's check on every caret move asks no one. Another program's clipboard on X11 is asked
// without waiting for its answer: Qt waits seconds for an owner that does not answer.
class ClipboardWatch : public QObject, public QAbstractNativeEventFilter {
public:
    explicit ClipboardWatch(QObject* parent) : QObject(parent)
    {
        // The offscreen platform has the interface too, without a connection.
        auto* native = qApp->nativeInterface<QNativeInterface::QX11Application>();
        if (native && native->connection())
            WatchX11(native->connection());
        connect(QGuiApplication::clipboard(), &QClipboard::changed, this, [this](QClipboard::Mode mode) {
            if (mode == QClipboard::Clipboard)
                Refresh();
        });
        Refresh();
    }
    ~ClipboardWatch() override
    {
        if (x11_)
            xcb_destroy_window(x11_, window_);
    }

    bool HasText() const { return hasText_; }

private:
    // Must run before the first Refresh, which chooses its path by x11_ and sends the atoms made
    // here.
    void WatchX11(xcb_connection_t* x11)
    {
        x11_ = x11;
        window_ = xcb_generate_id(x11);
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(x11)).data;
        // The window is never mapped: it only gives the owner a place to put its answer and marks
        // the reply as ours.
        xcb_create_window(x11, XCB_COPY_FROM_PARENT, window_, screen->root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                          XCB_COPY_FROM_PARENT, 0, nullptr);
        clipboard_ = Atom(x11, "CLIPBOARD");
        targets_ = Atom(x11, "TARGETS");
        property_ = Atom(x11, "TARVIK_CLIPBOARD_TARGETS");
        for (const char* name : {"UTF8_STRING", "TEXT", "COMPOUND_TEXT", "text/plain", "text/plain;charset=utf-8"})
            textTargets_.push_back(Atom(x11, name));
        textTargets_.push_back(XCB_ATOM_STRING);
        qApp->installNativeEventFilter(this);
    }

    void Refresh()
    {
        QClipboard* clipboard = QGuiApplication::clipboard();
        if (!x11_ || clipboard->ownsClipboard()) {
            const QMimeData* data = clipboard->mimeData();
            hasText_ = data && data->hasText();
            return;
        }
        // No text until the owner says what it has.
        hasText_ = false;
        xcb_convert_selection(x11_, window_, clipboard_, targets_, property_, XCB_CURRENT_TIME);
        // Without the flush the request could stay in xcb's output buffer and no answer would
        // come.
        xcb_flush(x11_);
    }

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override
    {
        if (type != "xcb_generic_event_t")
            return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        // The top bit marks an event sent by another client, as selection answers are: 159 & 0x7F
        // is 31, the selection notice.
        if ((event->response_type & 0x7F) != XCB_SELECTION_NOTIFY)
            return false;
        const auto* answer = reinterpret_cast<const xcb_selection_notify_event_t*>(event);
        if (answer->requestor != window_)
            return false;
        // An owner that cannot list its formats answers with no property, which counts as no text.
        hasText_ = answer->property != XCB_ATOM_NONE && TargetsHoldText();
        return true;
    }

    bool TargetsHoldText() const
    {
        // Reads up to 1024 atoms and deletes the property with the same request, so the next
        // answer starts clean.
        const xcb_get_property_cookie_t cookie = xcb_get_property(x11_, 1, window_, property_, XCB_ATOM_ATOM, 0, 1024);
        const std::unique_ptr<xcb_get_property_reply_t, void (*)(void*)> reply(
            xcb_get_property_reply(x11_, cookie, nullptr), std::free);
        if (!reply || reply->format != 32)
            return false;
        const auto* targets = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply.get()));
        // The length is in bytes: 12 bytes are three atoms.
        const int count = xcb_get_property_value_length(reply.get()) / int(sizeof(xcb_atom_t));
        for (int i = 0; i < count; ++i)
            for (xcb_atom_t text : textTargets_)
                if (targets[i] == text && text != XCB_ATOM_NONE)
                    return true;
        return false;
    }

    bool hasText_ = false;
    xcb_connection_t* x11_ = nullptr;
    xcb_window_t window_ = 0;
    xcb_atom_t clipboard_ = XCB_ATOM_NONE;
    xcb_atom_t targets_ = XCB_ATOM_NONE;
    xcb_atom_t property_ = XCB_ATOM_NONE;
    std::vector<xcb_atom_t> textTargets_;
};

} // namespace

bool TClipboard::HasFormat(TClipboardFormat) const
{
    // The pointer goes null when the application deletes its child, so a later call makes a new
    // watch instead of using a dead one.
    static QPointer<ClipboardWatch> watch;
    if (!watch)
        watch = new ClipboardWatch(qApp);
    return watch->HasText();
}

TClipboard* Clipboard()
{
    static TClipboard clipboard;
    return &clipboard;
}
