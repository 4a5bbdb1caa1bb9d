#include "platform/qt/DisplayStart.h"
#include "platform/qt/DisplayWake.h"

#include <QApplication>
#include <QFileInfo>
#include <QLibraryInfo>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

namespace {

std::string Variable(const char* name)
{
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

// Qt keeps references to argc/argv for the application's lifetime; it gets none of the
// program's own arguments, only the platform chosen here.
int qtArgc = 1;
std::string platformChoice;
char platformOption[] = "-platform";
char* qtArgv[4] = {};

// What the session names, as the one line that says what is wrong when it does not answer.
std::string unreachable;

struct HeldMessage {
    QtMsgType type;
    const char* file;
    int line;
    const char* function;
    const char* category;
    QString text;
};
// Qt's own words while it connects: shown once the display has answered, dropped when it has
// not, since then the one line says it all.
// Qt's platform may start threads of its own while it connects.
std::mutex heldLock;
std::vector<HeldMessage> held;
QtMessageHandler previous = nullptr;

void HoldMessage(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    const std::lock_guard<std::mutex> lock(heldLock);
    if (type == QtFatalMsg) {
        std::fprintf(stderr, "tarvik: cannot show windows: %s\n", unreachable.c_str());
        std::_Exit(1);
    }
    held.push_back({type, context.file, context.line, context.function, context.category, text});
}

bool WaylandPluginInstalled()
{
    return QFileInfo::exists(QLibraryInfo::path(QLibraryInfo::PluginsPath) +
                             QStringLiteral("/platforms/libqwayland-generic.so"));
}

} // namespace

bool StartOnDisplay(const char* program)
{
    const std::string platform = Variable("QT_QPA_PLATFORM");
    const std::string wayland = Variable("WAYLAND_DISPLAY");
    const std::string x = Variable("DISPLAY");
    qtArgv[0] = const_cast<char*>(program);
    if (!platform.empty()) {
        unreachable = "Qt's platform QT_QPA_PLATFORM=" + platform + " does not start";
        if (!x.empty())
            unreachable += " (DISPLAY=" + x + ")";
    } else if (!wayland.empty() && WaylandPluginInstalled()) {
        platformChoice = x.empty() ? "wayland" : "wayland;xcb";
        qtArgv[qtArgc++] = platformOption;
        qtArgv[qtArgc++] = platformChoice.data();
        unreachable = x.empty()
                          ? "no Wayland compositor answers at WAYLAND_DISPLAY=" + wayland + " and DISPLAY is not set"
                          : "neither the Wayland compositor at WAYLAND_DISPLAY=" + wayland +
                                " nor the X server at DISPLAY=" + x + " answers";
    } else if (!x.empty()) {
        unreachable = "no X server answers at DISPLAY=" + x;
    } else if (!wayland.empty()) {
        std::fprintf(stderr,
                     "tarvik: cannot show windows on Wayland (WAYLAND_DISPLAY=%s): Qt's Wayland "
                     "platform is not installed (Debian package qt6-wayland) and DISPLAY is not set\n",
                     wayland.c_str());
        return false;
    } else {
        std::fprintf(stderr,
                     "tarvik: no display to show windows on (DISPLAY is not set); "
                     "run it under a desktop session or as: xvfb-run -a %s [FILE...]\n",
                     program);
        return false;
    }
    previous = qInstallMessageHandler(HoldMessage);
    new QApplication(qtArgc, qtArgv);
    qInstallMessageHandler(previous);
    WakeWithDisplay();
    const std::lock_guard<std::mutex> lock(heldLock);
    for (const HeldMessage& m : held)
        qt_message_output(m.type, QMessageLogContext(m.file, m.line, m.function, m.category), m.text);
    held.clear();
    return true;
}
