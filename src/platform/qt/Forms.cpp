/*
 * Puts the program's forms on Qt windows: one class serves as MDI frame, MDI child or dialog, and
 * the style decides which window its host holds. The Qt window classes ignore a close request and
 * pass it to the form, whose handlers may refuse it. A child finds the frame's host through its
 * owner; that host keeps the list of children, the active child and the merged menu bar. Closing
 * runs CloseQuery, then OnClose, then the chosen action, and Release leaves the deletion to the
 * event loop. A released child stays listed until then, so code choosing a child tests Released.
 */
#include "platform/Forms.h"

#include "platform/Application.h"
#include "platform/Menus.h"
#include "platform/Modal.h"
#include "platform/qt/Codec.h"
#include "platform/qt/FormHost.h"
#include "platform/qt/Native.h"
#include "platform/qt/Pictures.h"

#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QStyle>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// The bytes a file URL names: each %XX is one byte of the name, UTF-8 or not (decoding the path
// to text would turn bytes that are not UTF-8 into U+FFFD, and so name another file).
AnsiString LocalFileBytes(const QUrl& url)
{
    // The fully encoded path is plain ASCII, so toLatin1 loses nothing and the decoding yields raw
    // bytes: "/caf%E9" ends in the single byte E9.
    const QByteArray path = QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1());
    const QString host = url.host();
    // file://server/share/... is the network path //server/share/...
    const QByteArray prefix =
        host.isEmpty() || host == QLatin1String("localhost") ? QByteArray() : "//" + QFile::encodeName(host);
    return (prefix + path).toStdString();
}

// Where the window system puts the n-th document window of a client area, for a new window and
// for Cascade alike: stepped down and right by a caption's height, back to the corner once a
// third of the height is used, each window as large as the steps leave room for. The whole
// client area counts, also the part that scroll bars cover now.
QRect DefaultChildGeometry(QMdiArea& area, const QWidget& child, int n)
{
    const QStyle* style = child.style();
    // At least 1, because the step is a divisor below.
    const int step = std::max(1, style->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, &child) +
                                     style->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth, nullptr, &child) - 1);
    const QSize room = area.contentsRect().size();
    // With a step of 27 in a room of 800 x 600, steps is 600 / 81 = 7. Windows 0 to 7 get offsets
    // 0 to 189, window 8 is back at 0, and each measures 611 x 411, so the one at 189 still fits.
    const int steps = room.height() / (3 * step);
    const int offset = step * (n % (steps + 1));
    return QRect(offset, offset, room.width() - steps * step, room.height() - steps * step);
}

} // namespace

std::vector<AnsiString> DroppedItems(const QMimeData* mime)
{
    std::vector<AnsiString> items;
    // A URL that is not a local file is passed on as its whole text, so there is one entry for
    // each URL, in the same order.
    for (const QUrl& url : mime->urls())
        items.push_back(url.isLocalFile() ? LocalFileBytes(url) : codec::FileNameBytes(url.toString()));
    return items;
}

void AcceptFilesAsCopy(QDropEvent* event)
{
    if (!(event->possibleActions() & Qt::CopyAction))
        return event->ignore();
    // A source that proposes a move may delete its file after the drop. Setting the action and
    // then calling accept, not acceptProposedAction, holds it to a copy.
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

// --- Qt windows: each turns its events into the form's, in this one place -------------------

void FrameWindow::closeEvent(QCloseEvent* event)
{
    // Ignoring the event keeps Qt from hiding the window by itself; Close asks the handlers and
    // then hides, minimises or releases.
    event->ignore();
    form_->Close();
}

void FrameWindow::dragEnterEvent(QDragEnterEvent* event)
{
    if (form_->Host().acceptsDrops && event->mimeData()->hasUrls())
        AcceptFilesAsCopy(event);
}

void FrameWindow::dropEvent(QDropEvent* event)
{
    // Settled before the items are read: a source that offers no copy leaves the event ignored,
    // and nothing is delivered.
    AcceptFilesAsCopy(event);
    if (event->isAccepted())
        form_->Host().DeliverDrop(DroppedItems(event->mimeData()));
}

void ChildWindow::closeEvent(QCloseEvent* event)
{
    event->ignore();
    form_->Close();
}

// Escape arrives here. Going through SetModalResult instead of QDialog's own reject lets OnClose
// keep the dialog open.
void DialogWindow::reject() { form_->SetModalResult(mrCancel); }

void DialogWindow::closeEvent(QCloseEvent* event)
{
    event->ignore();
    form_->SetModalResult(mrCancel);
}

// --- host -------------------------------------------------------------------------------------

QWidget* TFormHost::Window() const
{
    if (frame)
        return frame;
    if (sub)
        return sub;
    return dialog;
}

TFormHost* TFormHost::FrameHost() const
{
    // The result is null for a form without an owner or with one that is not an MDI frame, so
    // callers test it.
    auto* owner = dynamic_cast<TForm*>(form->Owner());
    return owner && owner->Style() == fsMDIForm ? &owner->Host() : nullptr;
}

TFormHost* FrameHostOf(QWidget* widget)
{
    for (QWidget* w = widget; w; w = w->parentWidget())
        if (auto* frame = dynamic_cast<FrameWindow*>(w))
            return &frame->Form()->Host();
    return nullptr;
}

void TFormHost::DeliverDrop(const std::vector<AnsiString>& items)
{
    // FrameWindow's dropEvent does not look at acceptsDrops, so the flag is tested here.
    if (!acceptsDrops || !form->OnDropFiles)
        return;
    RunHandler([&] { form->OnDropFiles(items); });
}

void TFormHost::MergeMenus()
{
    if (!frame)
        return;
    std::vector<TMenuItem*> menus;
    std::vector<TMenuItem*> childMenus;
    if (activeChild && activeChild->Menu)
        childMenus = activeChild->Menu->Items();
    // A child's menus replace the frame's menus of the same group: frame groups 0, 1, 9 and child
    // groups 1, 2 give a bar of 0, 1, 2, 9, with 1 taken from the child.
    auto groupTakenByChild = [&](int group) {
        return std::any_of(childMenus.begin(), childMenus.end(),
                           [group](TMenuItem* m) { return m->GroupIndex() == group; });
    };
    if (form->Menu)
        for (TMenuItem* m : form->Menu->Items())
            if (!groupTakenByChild(m->GroupIndex()))
                menus.push_back(m);
    menus.insert(menus.end(), childMenus.begin(), childMenus.end());
    // Stable, so that menus sharing a group index keep the order their form gave them.
    std::stable_sort(menus.begin(), menus.end(),
                     [](TMenuItem* a, TMenuItem* b) { return a->GroupIndex() < b->GroupIndex(); });
    QMenuBar* bar = frame->menuBar();
    // QMenuBar does not own menus added with addMenu. Clearing only takes them off the bar, and
    // the same QMenu objects can be put back.
    bar->clear();
    for (TMenuItem* m : menus)
        bar->addMenu(MenuOf(*m));
}

void TFormHost::RebuildWindowList()
{
    if (!form->WindowMenu)
        return;
    QMenu* menu = MenuOf(*form->WindowMenu);
    // Deleting a QAction also removes it from the menu. Only the entries added by the last rebuild
    // are held here, so the menu's fixed items stay.
    for (QAction* a : windowListActions)
        delete a;
    windowListActions.clear();
    std::vector<TForm*> listed;
    for (TForm* child : children)
        if (!child->Released())
            listed.push_back(child);
    if (listed.empty())
        return;
    windowListActions.push_back(menu->addSeparator());
    int number = 1;
    for (TForm* child : listed) {
        // The number goes in first: it is all digits, so it cannot bring in a place marker that
        // the caption would then fill.
        QAction* a = menu->addAction(QStringLiteral("&%1 %2").arg(number++).arg(codec::ToDisplay(child->Caption())));
        // As the menus' own items: only a checked item is checkable, or the style draws an
        // empty box beside every other window.
        a->setCheckable(child == activeChild);
        a->setChecked(child == activeChild);
        // With the action itself as context, the connection ends when the next rebuild deletes the
        // action.
        QObject::connect(a, &QAction::triggered, a, [this, child] {
            mdi->setActiveSubWindow(child->Host().sub);
            ChildActivated(child);
        });
        windowListActions.push_back(a);
    }
}

void TFormHost::ChildActivated(TForm* child)
{
    // Qt's activation signal and the direct calls in this file can both report the same change.
    // The test against activeChild makes the second report do nothing, so OnActivate runs once per
    // change.
    if (destroying || !child || child == activeChild || child->Released())
        return;
    // Set before MergeMenus, which reads activeChild to choose the menus.
    activeChild = child;
    MergeMenus();
    RunHandler(child->OnActivate, child);
    if (QWidget* w = child->Host().content)
        w->setFocus(Qt::OtherFocusReason);
}

void TFormHost::ActivateNextChild(TForm* leaving)
{
    // Release and the destructor both call this. After the first call activeChild is no longer the
    // leaving form, so the second returns here.
    if (destroying || activeChild != leaving)
        return;
    activeChild = nullptr;
    TForm* next = nullptr;
    const auto order = mdi->subWindowList(QMdiArea::ActivationHistoryOrder);
    // The history lists the most recently activated window last, so the walk runs backwards: after
    // A, C, B with B leaving, C is chosen.
    for (auto it = order.rbegin(); it != order.rend() && !next; ++it)
        for (TForm* child : children)
            if (child->Host().sub == *it && child != leaving && !child->Released())
                next = child;
    // Runs even when no child is left, which puts the frame's own menus back on the bar.
    MergeMenus();
    if (next) {
        mdi->setActiveSubWindow(next->Host().sub);
        ChildActivated(next);
    }
}

// --- the form ---------------------------------------------------------------------------------

TForm::TForm(TComponent* owner, TFormStyle style)
    : TComponent(owner),
      style_(style),
      host_(std::make_unique<TFormHost>())
{
    // Set before the switch, because FrameHost reads the owner through this pointer.
    host_->form = this;
    switch (style) {
    case fsMDIForm: {
        host_->frame = new FrameWindow(this);
        host_->mdi = new QMdiArea;
        host_->mdi->setObjectName("ClientArea");
        host_->mdi->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        host_->mdi->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        host_->frame->setCentralWidget(host_->mdi);
        host_->frame->resize(800, 600);
        // A null w, sent when the area has no active window, matches no child, so activeChild
        // stays as it was.
        QObject::connect(host_->mdi, &QMdiArea::subWindowActivated, host_->mdi, [this](QMdiSubWindow* w) {
            if (host_->showingFrame)
                return;
            for (TForm* child : host_->children)
                if (w && child->Host().sub == w)
                    host_->ChildActivated(child);
        });
        break;
    }
    case fsMDIChild: {
        TFormHost* frameHost = host_->FrameHost();
        host_->sub = new ChildWindow(this);
        // The form's destructor deletes this window. If Qt deleted it on close, host_->sub would
        // dangle.
        host_->sub->setAttribute(Qt::WA_DeleteOnClose, false);
        host_->content = new QWidget;
        auto* layout = new QVBoxLayout(host_->content);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        host_->sub->setWidget(host_->content);
        if (frameHost) {
            frameHost->mdi->addSubWindow(host_->sub);
            // With no other window open the steps start again from the corner.
            if (frameHost->children.empty())
                frameHost->childrenCreated = 0;
            frameHost->children.push_back(this);
            // Before the frame is first shown its client area has not been laid out yet.
            if (!frameHost->frame->isVisible())
                frameHost->frame->layout()->activate();
            // childrenCreated counts windows created, not windows open. After three are opened and
            // the first is closed, the next still gets n = 3 and does not land on the third.
            host_->sub->setGeometry(DefaultChildGeometry(*frameHost->mdi, *host_->sub, frameHost->childrenCreated++));
        }
        break;
    }
    case fsNormal:
        host_->dialog = new DialogWindow(this);
        break;
    }
}

TForm::~TForm()
{
    *host_->alive = false;
    // Set first: ActivateNextChild and ChildActivated return at once on a frame marked this way,
    // so children destroyed along with it do not activate one another.
    host_->destroying = true;
    for (TForm* child : host_->children)
        child->Host().destroying = true;
    // A dialog owned by the frame has a frame host too but was never in its list, hence the style
    // test. The form leaves the list before ActivateNextChild searches it.
    if (TFormHost* frameHost = host_->FrameHost(); frameHost && style_ == fsMDIChild) {
        auto& list = frameHost->children;
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
        frameHost->ActivateNextChild(this);
    }
    DestroyComponents();
    if (host_->frame) {
        // Deleting the area can still emit subWindowActivated, whose handler reads host_, so it is
        // disconnected first.
        QObject::disconnect(host_->mdi, nullptr, nullptr, nullptr);
        delete host_->frame;
    }
    delete host_->sub;
    delete host_->dialog;
}

QWidget* ClientWidgetOf(const TForm& form)
{
    const TFormHost& host = form.Host();
    // For a frame the result is the main window itself, not the QMdiArea inside it.
    if (host.content)
        return host.content;
    if (host.dialog)
        return host.dialog;
    return host.frame;
}

void TForm::AfterConstruction()
{
    // OnCreate comes first, so that a Menu or WindowMenu assigned in it is seen by the steps
    // below. A child then shows itself; frames and dialogs wait for Show or ShowModal.
    RunHandler(OnCreate, this);
    if (host_->frame && WindowMenu)
        QObject::connect(MenuOf(*WindowMenu), &QMenu::aboutToShow, MenuOf(*WindowMenu),
                         [this] { host_->RebuildWindowList(); });
    if (host_->frame)
        host_->MergeMenus();
    if (style_ == fsMDIChild)
        ShowChild();
}

void TForm::SetCaption(const AnsiString& caption)
{
    caption_ = caption;
    host_->Window()->setWindowTitle(codec::ToDisplay(caption));
}

void TForm::SetIcon(TFormIcon icon)
{
    if (icon == fiFrame)
        host_->Window()->setWindowIcon(QIcon(FrameIconPicture()));
    else if (icon == fiDocument)
        host_->Window()->setWindowIcon(QIcon(DocumentIconPicture()));
}

void TForm::SetDialogClientSize(int width, int height)
{
    if (!host_->dialog)
        return;
    host_->dialog->setFixedSize(width, height);
    // This replaces the whole set of flags, and Qt hides a visible window whose flags change, so
    // the size is to be set before the dialog is shown.
    host_->dialog->setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                                  Qt::WindowCloseButtonHint);
}

void TForm::Show()
{
    // The flag is set before the handler runs, so OnShow runs once, before the window appears,
    // even if the handler calls Show again.
    if (!shown_) {
        shown_ = true;
        RunHandler(OnShow, this);
    }
    if (style_ == fsMDIChild) {
        host_->sub->show();
    } else if (host_->frame && !Application->Terminated()) {
        // Showing the frame can make Qt activate a child by itself. showingFrame holds that signal
        // back, and the child the form regards as active is then made active in Qt as well.
        host_->showingFrame = true;
        host_->frame->show();
        if (TForm* active = host_->activeChild)
            host_->mdi->setActiveSubWindow(active->Host().sub);
        host_->showingFrame = false;
    } else if (!Application->Terminated()) {
        host_->Window()->show();
    }
}

void TForm::ShowChild()
{
    Show();
    if (TFormHost* frameHost = host_->FrameHost()) {
        frameHost->mdi->setActiveSubWindow(host_->sub);
        frameHost->ChildActivated(this);
    }
}

bool TForm::CloseQuery()
{
    if (style_ == fsMDIForm) {
        // Topmost first, as the user sees them.
        const auto order = host_->mdi->subWindowList(QMdiArea::StackingOrder);
        // One refusal ends the whole query before any window is closed. The list is copied because
        // a handler may add or remove children, which would invalidate iterators into the
        // original.
        for (auto it = order.rbegin(); it != order.rend(); ++it)
            for (TForm* child : std::vector<TForm*>(host_->children))
                if (child->Host().sub == *it && !child->Released() && !child->CloseQuery())
                    return false;
    }
    bool canClose = true;
    // With no handler the answer is yes; a handler for which RunHandler returns false counts as a
    // refusal.
    if (OnCloseQuery && !RunHandler([&] { OnCloseQuery(this, canClose); }))
        return false;
    return canClose;
}

void TForm::Close()
{
    if (released_ || !CloseQuery())
        return;
    // This is only the default that OnClose may change: a child whose handler leaves it alone is
    // minimised, not closed.
    TCloseAction action = style_ == fsMDIChild ? caMinimize : (style_ == fsNormal ? caHide : caFree);
    if (OnClose && !RunHandler([&] { OnClose(this, action); }))
        return;
    switch (action) {
    case caNone:
        return;
    case caMinimize:
        host_->sub->showMinimized();
        return;
    case caHide:
        if (!host_->dialog)
            host_->Window()->hide();
        break;
    case caFree:
        Release();
        break;
    }
    // Reached after caHide and caFree alike: a frame that leaves the screen ends the program,
    // while caNone and caMinimize have already returned.
    if (style_ == fsMDIForm)
        Application->Terminate();
}

void TForm::Release()
{
    if (released_)
        return;
    released_ = true;
    // The deletion comes later, so the window is hidden and the next child activated now.
    // released_ is already set, which keeps this form from being chosen again.
    if (host_->sub) {
        host_->sub->hide();
        if (TFormHost* frameHost = host_->FrameHost())
            frameHost->ActivateNextChild(this);
    }
    // Deferred deletion runs only once control is back in the loop that released the form,
    // never inside a handler that is still on the stack.
    std::weak_ptr<bool> alive = host_->alive;
    auto* reaper = new QObject;
    // If the form is destroyed first, for instance along with its owner, the token has expired and
    // the form is not deleted twice.
    QObject::connect(reaper, &QObject::destroyed, [this, alive] {
        if (!alive.expired())
            delete this;
    });
    reaper->deleteLater();
}

std::weak_ptr<bool> TForm::AliveToken() const { return host_->alive; }

int TForm::ShowModal()
{
    modalResult_ = mrNone;
    return Modal().ShowModal(*this);
}

void TForm::SetModalResult(int result)
{
    modalResult_ = result;
    // The result is stored in any case, but only a visible dialog is closed. OnClose can answer
    // caNone to keep it open.
    if (result == mrNone || !host_->dialog || !host_->dialog->isVisible())
        return;
    TCloseAction action = caHide;
    if (OnClose && !RunHandler([&] { OnClose(this, action); }))
        return;
    if (action != caNone)
        host_->dialog->done(result);
}

void TForm::SetFocus()
{
    if (QWidget* w = host_->Window()) {
        w->activateWindow();
        w->raise();
    }
}

TForm* TForm::ActiveMDIChild() const { return host_->activeChild; }

int TForm::MDIChildCount() const { return int(host_->children.size()); }

std::vector<TForm*> TForm::MDIChildren() const { return host_->children; }

bool TForm::DispatchShortCut(int keyCombination)
{
    if (!Menu)
        return false;
    TMenuItem* item = Menu->FindShortCut(keyCombination);
    if (!item)
        return false;
    // The parent menu's OnClick runs first, as it does when the menu opens, so it can enable or
    // disable the item. Click then tests that state, and the key counts as handled even if the
    // item turns out disabled.
    if (TMenuItem* menu = item->Parent())
        if (!RunHandler(menu->OnClick, menu))
            return true;
    item->Click();
    return true;
}

void TForm::Tile()
{
    if (!host_->mdi)
        return;
    std::vector<QMdiSubWindow*> windows;
    for (QMdiSubWindow* w : host_->mdi->subWindowList(QMdiArea::CreationOrder))
        if (w->isVisible() && !w->isMinimized())
            windows.push_back(w);
    if (windows.empty())
        return;
    // The whole client area: the scroll bars shown now go once the windows fit.
    const QSize area = host_->mdi->contentsRect().size();
    // Whole pixels only: seven windows in 600 get 85 each, and 5 stay free at the bottom.
    const int height = area.height() / int(windows.size());
    int y = 0;
    for (QMdiSubWindow* w : windows) {
        // A maximised window is restored first, so that the geometry set next is that of its
        // normal state.
        w->showNormal();
        w->setGeometry(0, y, area.width(), height);
        y += height;
    }
}

void TForm::Cascade()
{
    if (!host_->mdi)
        return;
    // Bottom of the stack first, so that the active window ends on top of the cascade.
    int n = 0;
    // n advances only for windows that are placed, so hidden and minimised ones leave no gap in
    // the steps.
    for (QMdiSubWindow* w : host_->mdi->subWindowList(QMdiArea::StackingOrder)) {
        if (!w->isVisible() || w->isMinimized())
            continue;
        w->showNormal();
        w->setGeometry(DefaultChildGeometry(*host_->mdi, *w, n++));
    }
}

void TForm::ArrangeIcons()
{
    if (!host_->mdi)
        return;
    // The viewport, unlike the contentsRect used for tiling, excludes the scroll bars, so the row
    // of minimised windows stays above them.
    const QRect area = host_->mdi->viewport()->rect();
    int x = 0;
    for (QMdiSubWindow* w : host_->mdi->subWindowList(QMdiArea::CreationOrder)) {
        if (!w->isVisible() || !w->isMinimized())
            continue;
        const QSize size = w->size();
        w->move(x, area.height() - size.height());
        x += size.width();
    }
}

void TForm::DragAcceptFiles(bool accept)
{
    host_->acceptsDrops = accept;
    // Without this Qt sends the frame no drag events; the flag alone only steers the handlers.
    if (host_->frame)
        host_->frame->setAcceptDrops(accept);
}
