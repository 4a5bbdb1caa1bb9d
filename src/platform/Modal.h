#pragma once
// The one seam that every modal interaction passes: message boxes, file dialogs, print
// dialogs and modal forms. The default answers with real Qt widgets; tests install their own.
#include "platform/Types.h"

#include <utility>
#include <vector>

class TForm;

enum TMsgDlgType { mtInformation, mtConfirmation, mtError, mtPlain };

struct TMessageRequest {
    TMsgDlgType Type = mtInformation;
    AnsiString Caption;
    AnsiString Text;
    std::vector<AnsiString> Buttons; // captions with their access keys, e.g. "&Yes"
    int DefaultButton = 0;
    int EscapeButton = 0; // what Escape or closing the box answers
};

struct TFileFilter {
    AnsiString Description; // "ASP files (*.asp)"
    AnsiString Pattern;     // "*.asp"
};

struct TFileDialogRequest {
    bool Save = false;
    std::vector<TFileFilter> Filters;
    int FilterIndex = 1; // 1-based, in and out
    AnsiString FileName; // proposed name in, chosen full path out
};

enum class TPrintDialogKind { Print, PrinterSetup };

class TModalSeam {
public:
    virtual ~TModalSeam() = default;
    // Index of the button pressed.
    virtual int Message(const TMessageRequest& request) = 0;
    // True when confirmed; then request holds the choice.
    virtual bool FileDialog(TFileDialogRequest& request) = 0;
    // True when confirmed; the choices become the application's printer.
    virtual bool PrintDialog(TPrintDialogKind kind) = 0;
    // The form's modal result.
    virtual int ShowModal(TForm& form) = 0;
};

TModalSeam& Modal();
// Tests install a scripted seam; nullptr restores the real one.
void SetModalSeam(TModalSeam* seam);

// The real dialogs, for tests that drive them.
TModalSeam& QtModal();
