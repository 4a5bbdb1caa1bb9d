#pragma once
// One start and one end for every test that runs the program's windows: the frame made as a
// start makes it, and after it all of it gone and the application as before the start, so that
// each test runs alone and in any order.
#include "forms/MDIFrame.h"
#include "platform/Application.h"
#include "platform/FindDialogs.h"
#include "testsupport/Widgets.h"

#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QMainWindow>

#include <memory>
#include <utility>
#include <vector>

inline void FlushDeferredEvents()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

// The frame as a start with these arguments (the files to open) makes it; not shown yet.
inline void StartProgram(std::vector<AnsiString> arguments = {})
{
    Application->ResetRunState();
    arguments.insert(arguments.begin(), "tarvik");
    Application->SetArguments(std::move(arguments));
    Application->SetTitle("Tarvik");
    Application->CreateForm(frmMain);
}

// The frame shown, 800 x 600 and active, with an empty clipboard: where a test types and clicks
// as the user would.
inline void StartProgramOnScreen(std::vector<AnsiString> arguments = {})
{
    QGuiApplication::clipboard()->clear();
    StartProgram(std::move(arguments));
    frmMain->Show();
    widgets::FrameWindowOf(*frmMain)->resize(800, 600);
    QApplication::setActiveWindow(widgets::FrameWindowOf(*frmMain));
}

// A frame that File > Exit has released is gone once its deletion has run; a test that saw
// it go sets frmMain to nullptr itself.
inline void EndProgram()
{
    if (frmMain) {
        const std::weak_ptr<bool> alive = frmMain->AliveToken();
        FlushDeferredEvents();
        if (!alive.expired())
            delete frmMain;
        frmMain = nullptr;
    }
    FlushDeferredEvents();
    Application->ResetRunState();
}

// A Find or Replace dialog open with this pattern and these options, searching down, as the
// user leaves it before pressing a button.
inline void OpenSearch(TFindDialog& dialog, const AnsiString& pattern, TFindOptions options = 0)
{
    dialog.Execute();
    dialog.SetFindText(pattern);
    dialog.SetOptions(frDown | options);
}
