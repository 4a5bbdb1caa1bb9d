#pragma once
// The document editor: plain 8-bit text in a fixed-pitch font. Every character position counts
// a line break as the two characters CR LF, as the program's text does.
#include "platform/Component.h"
#include "platform/FileIdentity.h"
#include "platform/Handles.h"
#include "text/CodePage.h"

#include <memory>
#include <string_view>

namespace text {
class CharacterCounter;
class EditBuffer;
class TextSnapshot;
} // namespace text
class DocumentJournal;
class LeftJournal;
class TForm;
class TRichEdit;

enum TScrollStyle { ssNone, ssHorizontal, ssVertical, ssBoth };
enum TAlignment { taLeftJustify, taRightJustify, taCenter };

class TRichEditLines {
public:
    explicit TRichEditLines(TRichEdit& edit) : edit_(edit) {}
    // Replaces the whole text; EFOpenError "Cannot open file %s". Gives the file read.
    FileIdentity LoadFromFile(const AnsiString& path);
    // EFCreateError "Cannot create file %s", EWriteError "Failed to Save Stream". Gives the
    // file written; expected as WriteWholeFile takes it.
    FileIdentity SaveToFile(const AnsiString& path, const FileAtPath* expected = nullptr);
    void BeginUpdate();
    void EndUpdate();

private:
    TRichEdit& edit_;
};

// Paragraph attributes of the selection (or of the caret's paragraph).
class TParaAttributes {
public:
    explicit TParaAttributes(TRichEdit& edit) : edit_(edit) {}
    double FirstIndent() const;
    void SetFirstIndent(double points);
    TAlignment Alignment() const;
    void SetAlignment(TAlignment alignment);

private:
    TRichEdit& edit_;
};

// The whole text, line breaks as CR LF, as it stood when TRichEdit::Snapshot took it. It costs
// no copy while the text stays as it was: the editor's next change keeps a copy of it first.
class TTextSnapshot {
public:
    // None taken: an empty text.
    TTextSnapshot() = default;
    size_t Length() const;
    // The first offset at or after from where pattern occurs; npos when none, also for an empty
    // pattern or a start beyond the text. Without matchCase only a-z and A-Z are folded.
    size_t Find(size_t from, std::string_view pattern, bool matchCase) const;

private:
    friend class TRichEdit;
    std::shared_ptr<const text::TextSnapshot> text_;
};

class TRichEdit : public TComponent {
public:
    // Fills the form's client area.
    TRichEdit(TForm* owner, const AnsiString& name);
    ~TRichEdit() override;

    TRichEditLines Lines{*this};
    TParaAttributes Paragraph{*this};

    int SelStart() const;
    void SetSelStart(int position);
    int SelLength() const;
    // Selects from SelStart and scrolls the caret into view.
    void SetSelLength(int length);

    bool Modified() const;
    void SetModified(bool modified);

    bool WordWrap() const;
    void SetWordWrap(bool wrap);
    TScrollStyle ScrollBars() const { return scrollBars_; }
    void SetScrollBars(TScrollStyle style);

    void CutToClipboard();
    void CopyToClipboard();
    void PasteFromClipboard();
    void ClearSelection();
    void SelectAll();

    bool CanUndo() const;
    void Undo();
    // Lines as laid out on screen: while wrapping, a wrapped paragraph is several lines.
    // charIndex -1: the line that holds the start of the selection.
    int LineFromChar(int charIndex) const;
    int LineIndex(int line) const;
    void ScrollCaret();

    // Changes with every edit of the text.
    int Revision() const;
    int GetTextLen() const;
    // The whole text, line breaks as CR LF.
    AnsiString GetTextBuf() const;
    // The whole text to search, without copying it while it is left alone.
    TTextSnapshot Snapshot() const;
    // GetTextBuf's bytes from one position to another, read without copying the rest.
    AnsiString GetTextRange(int from, int to) const;
    // What the document's bytes show, chosen when it was loaded (a new document is UTF-8).
    text::CodePage TextCodePage() const;
    // The characters from one position to another in the document's code page, where a
    // character may be several bytes (a line break counts one).
    int CharacterCount(int from, int to) const;
    // Replaces the selection, or inserts at the caret; the caret ends after the text. Undoable.
    void SetSelTextBuf(const AnsiString& text);
    // Replaces the text from one position to another. The replacements made between
    // BeginEditGroup and EndEditGroup are undone as one.
    void ReplaceRange(int from, int to, const AnsiString& text);
    void BeginEditGroup();
    void EndEditGroup();

    // Makes the edits of a journal left behind on the text that was loaded, which must be the
    // one they were made on, or in an empty Untitled document on the copy of that text the
    // journal keeps (EPlatformError otherwise, and nothing is changed); the text is then
    // modified, and the journal goes on as this document's own.
    void Replay(LeftJournal& left);

    void SetFocus();
    void Refresh();
    // The whole text as one print job; EPrinterError when printing fails.
    void Print(const AnsiString& title);

    TNotifyEvent OnEnter;
    TNotifyEvent OnSelectionChange;
    TNotifyEvent OnKeyDown;
    TNotifyEvent OnKeyPress;
    TNotifyEvent OnKeyUp;
    TNotifyEvent OnMouseDown;

    TEditorHandle* Handle() const { return widget_; }
    TForm* Form() const { return form_; }

private:
    friend class TRichEditLines;
    friend class TParaAttributes;
    class JournalFeed;
    // The view over the buffer, on the Qt side.
    void MakeView();
    void DestroyView();

    TForm* form_;
    // The text, its undo, the paragraphs' alignments and the selection; the view borrows it.
    std::unique_ptr<text::EditBuffer> buffer_;
    // Unsaved edits kept safe: it hears of every edit from the document, and of each load and
    // save from Lines.
    std::unique_ptr<DocumentJournal> journal_;
    std::unique_ptr<JournalFeed> feed_;
    // The status bar's column, counted on from one key to the next.
    std::unique_ptr<text::CharacterCounter> counter_;
    TEditorHandle* widget_ = nullptr;
    TScrollStyle scrollBars_ = ssBoth;
};
