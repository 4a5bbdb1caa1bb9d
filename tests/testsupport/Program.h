#pragma once
// A fresh program for each test: the frame made as a start makes it, and all of it gone after.
#include "forms/MDIFrame.h"
#include "platform/Application.h"

#include <QCoreApplication>

inline void StartProgram()
{
    Application->SetArguments({"tarvik"});
    Application->SetTitle("Tarvik");
    Application->CreateForm(frmMain);
}

inline void EndProgram()
{
    delete frmMain;
    frmMain = nullptr;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
