/*
 * Creates the main form, titles the application and runs it until it ends.
 */
#include "forms/MDIFrame.h"
#include "platform/Application.h"

int main(int argc, char** argv)
{
    if (!Application->Initialize(argc, argv))
        return 1;
    Application->CreateForm(frmMain);
    Application->SetTitle("Tarvik");
    Application->Run();
    return 0;
}
