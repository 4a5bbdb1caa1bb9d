#include "platform/Application.h"

#include "platform/Forms.h"
#include "platform/Modal.h"
#include "platform/YieldClock.h"
#include "platform/qt/DisplayStart.h"

#include <QApplication>
#include <QGuiApplication>
#include <stdexcept>

namespace {
TApplication theApplication;
TScreen theScreen;
} // namespace

TApplication* Application = &theApplication;
TScreen* Screen = &theScreen;

bool TApplication::Initialize(int argc, char** argv)
{
    args_.assign(argv, argv + argc);
    if (!QCoreApplication::instance() && !StartOnDisplay(argc > 0 ? argv[0] : "tarvik"))
        return false;
    QGuiApplication::setDesktopFileName(QStringLiteral("tarvik"));
    return true;
}

void TApplication::SetTitle(const AnsiString& title)
{
    // Kept for the message boxes only: as Qt's display name it would be added to every
    // window title, the frame's caption included.
    title_ = title;
}

void TApplication::Run()
{
    if (mainForm_)
        mainForm_->Show();
    if (!terminated_)
        QApplication::exec();
}

void TApplication::ProcessMessages() { QCoreApplication::processEvents(QEventLoop::AllEvents); }

void TApplication::Terminate()
{
    terminated_ = true;
    QCoreApplication::quit();
}

void TApplication::ResetRunState()
{
    title_.clear();
    args_.clear();
    mainForm_ = nullptr;
    terminated_ = false;
    // A clock that a test set goes with it.
    YieldClock::Set({});
}

AnsiString TApplication::ParamStr(int index) const
{
    if (index < 0 || index >= int(args_.size()))
        return {};
    return args_[size_t(index)];
}

void TApplication::ShowException(const std::exception& error)
{
    AnsiString text = error.what();
    if (!text.empty() && static_cast<unsigned char>(text.back()) > '.')
        text += '.';
    TMessageRequest request;
    request.Type = mtError;
    request.Caption = title_.empty() ? AnsiString("Tarvik") : title_;
    request.Text = text;
    request.Buttons = {"OK"};
    Modal().Message(request);
}

void TScreen::SetCursor(TCursor cursor)
{
    if (cursor_ == cursor)
        return;
    if (cursor_ != crDefault)
        QApplication::restoreOverrideCursor();
    cursor_ = cursor;
    if (cursor == crHourGlass)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else if (cursor == crArrow)
        QApplication::setOverrideCursor(Qt::ArrowCursor);
}

bool RunHandler(const std::function<void()>& handler)
{
    try {
        handler();
        return true;
    } catch (const std::exception& error) {
        Application->ShowException(error);
    } catch (...) {
        // Not one of ours nor the library's: there is no message to show, but the command
        // still ends here rather than the program.
        Application->ShowException(std::runtime_error("The command ended on an unexpected error"));
    }
    return false;
}
