// Find and replace against a plain model of it: random texts, patterns and presses, the window
// and the model compared after every press. A disagreement is shrunk before it is reported.
#include "forms/MDIEdit.h"
#include "forms/MDIFrame.h"
#include "platform/Application.h"
#include "testsupport/LongCommand.h"
#include "testsupport/Program.h"
#include "testsupport/ScriptedModal.h"
#include "testsupport/Texts.h"
#include "testsupport/Widgets.h"
#include "text/Reference.h"

#include <QTest>

#include <algorithm>
#include <functional>
#include <optional>
#include <random>

namespace {

// Texts, patterns and replacements are written in symbols: 'a', 'A', 'b' and '\n', the line
// break, which is CR LF in the bytes. Few symbols, so matches and overlaps are frequent.
constexpr char kSymbols[] = {'a', 'A', 'b', '\n'};

std::string Bytes(const std::string& symbols)
{
    std::string bytes;
    for (char c : symbols) {
        if (c == '\n')
            bytes += '\r';
        bytes += c;
    }
    return bytes;
}

std::string Shown(const std::string& symbols)
{
    std::string out;
    for (char c : symbols)
        out += c == '\n' ? std::string("\\n") : std::string(1, c);
    return '"' + out + '"';
}

struct DialogSettings {
    std::string find; // symbols
    bool matchCase = false;
    bool wholeWord = false; // not read: it must change nothing
};

struct Case {
    std::string text; // symbols
    DialogSettings find;
    DialogSettings replace;
    std::string replacement; // symbols
    // F Find Next (Find dialog), f Find Next (Replace dialog), R Replace, A Replace All,
    // X the Replace dialog closed and shown again, T "b" typed over the selection.
    std::string presses;
};

std::string Describe(const Case& c)
{
    const auto settings = [](const DialogSettings& d) {
        return Shown(d.find) + (d.matchCase ? " match case" : "") + (d.wholeWord ? " whole word" : "");
    };
    return "text " + Shown(c.text) + ", Find dialog " + settings(c.find) + ", Replace dialog " + settings(c.replace) +
           " -> " + Shown(c.replacement) + ", presses " + c.presses;
}

// The search as the user is told it works, on the text as bytes with CR LF line breaks.
class Model {
public:
    explicit Model(const Case& c)
        : text(Bytes(c.text)),
          findText(Bytes(c.find.find)),
          replaceFindText(Bytes(c.replace.find)),
          replaceText(Bytes(c.replacement)),
          findCase(c.find.matchCase),
          replaceCase(c.replace.matchCase)
    {
    }

    std::string text;
    int selStart = 0;
    int selLength = 0;
    std::vector<std::string> messages;

    void Press(char p)
    {
        switch (p) {
        case 'F':
            if (!active)
                PrepareSearch(findText, findCase);
            if (!FindNextMatch()) {
                messages.push_back(texts::kFinishedSearching);
                PrepareSearch(findText, findCase);
            }
            break;
        case 'f':
            if (!active)
                PrepareSearch(replaceFindText, replaceCase);
            if (!FindNextMatch())
                messages.push_back(NotFound());
            break;
        case 'X':
            active = false;
            break;
        case 'T':
            // Not seen by the search: it goes on in its snapshot.
            text.replace(size_t(selStart), size_t(selLength), "b");
            selStart += 1;
            selLength = 0;
            break;
        case 'R':
        case 'A':
            PrepareSearch(replaceFindText, replaceCase);
            replacement = replaceText;
            if (p == 'A') {
                while (FindNextMatch())
                    ReplaceCurrent();
            } else if (active || FindNextMatch()) {
                ReplaceCurrent();
            } else {
                messages.push_back(NotFound());
            }
            if (!FindNextMatch())
                messages.push_back(texts::kFinishedReplacing);
            break;
        }
    }

private:
    const std::string findText, replaceFindText, replaceText;
    const bool findCase, replaceCase;

    std::string snapshot;
    std::optional<size_t> cursor;
    std::string pattern;
    std::string replacement;
    size_t lastMatch = 0;
    bool active = false;
    bool matchCase = false;

    std::string NotFound() const { return texts::NotFound(replaceFindText); }

    // A position in the text as the editor takes it: within the text, never inside a CR LF.
    size_t Snap(size_t pos) const
    {
        pos = std::min(pos, text.size());
        return pos > 0 && pos < text.size() && text[pos] == '\n' ? pos - 1 : pos;
    }

    std::string Fold(std::string s) const
    {
        if (!matchCase)
            std::transform(s.begin(), s.end(), s.begin(), reference::FoldAZ);
        return s;
    }

    void PrepareSearch(const std::string& find, bool dialogCase)
    {
        matchCase = dialogCase;
        snapshot = Fold(text);
        cursor = 0;
        pattern = Fold(find);
    }

    bool FindNextMatch()
    {
        if (!cursor) {
            active = false;
            return false;
        }
        for (size_t m = *cursor; m + pattern.size() <= snapshot.size(); ++m) {
            if (snapshot.compare(m, pattern.size(), pattern) != 0)
                continue;
            // As the editor selects it: the text may have changed since the snapshot.
            selStart = int(Snap(m));
            selLength = int(Snap(size_t(selStart) + pattern.size())) - selStart;
            lastMatch = m;
            cursor = m + 1;
            active = true;
            return true;
        }
        cursor.reset();
        active = false;
        return false;
    }

    void ReplaceCurrent()
    {
        text.replace(size_t(selStart), size_t(selLength), replacement);
        selStart += int(replacement.size());
        selLength = 0;
        snapshot = Fold(text);
        cursor = lastMatch + replacement.size();
        if (*cursor > snapshot.size())
            cursor.reset();
    }
};

} // namespace

class TestSearchModel : public QObject {
    Q_OBJECT

    std::unique_ptr<ScriptedModal> modal;

    static void Setup(TFindDialog* d, const DialogSettings& s)
    {
        OpenSearch(*d, Bytes(s.find), (s.matchCase ? frMatchCase : 0) | (s.wholeWord ? frWholeWord : 0));
    }

    static TfrmEdit* NewWindow()
    {
        frmMain->MenuNewClick(nullptr);
        return static_cast<TfrmEdit*>(frmMain->ActiveMDIChild());
    }

    static void CloseWindow(TfrmEdit* w)
    {
        w->Editor->SetModified(false);
        w->MenuCloseClick(nullptr);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Posted layout and paint events would pile up over thousands of windows.
        QCoreApplication::processEvents();
    }

    // Where the window parted from the model, or nothing when they agreed throughout. The
    // window may have served other cases: closing its dialogs is all it takes to start afresh.
    std::optional<std::string> Run(const Case& c, TfrmEdit* w)
    {
        w->FindDialog->CloseDialog();
        w->ReplaceDialog->CloseDialog();
        widgets::SetText(*w->Editor, Bytes(c.text));
        w->Editor->SetSelStart(0);
        Setup(w->FindDialog, c.find);
        Setup(w->ReplaceDialog, c.replace);
        w->ReplaceDialog->SetReplaceText(Bytes(c.replacement));

        Model model(c);
        std::optional<std::string> parted;
        for (size_t i = 0; i < c.presses.size() && !parted; ++i) {
            const char p = c.presses[i];
            const size_t before = modal->Messages.size();
            const size_t modelBefore = model.messages.size();
            if (p == 'F')
                w->FindDialog->Press("FindNext");
            else if (p == 'f')
                w->ReplaceDialog->Press("FindNext");
            else if (p == 'R')
                w->ReplaceDialog->Press("Replace");
            else if (p == 'A')
                w->ReplaceDialog->Press("ReplaceAll");
            else if (p == 'T')
                w->Editor->SetSelTextBuf("b");
            else {
                w->ReplaceDialog->CloseDialog();
                w->ReplaceDialog->Execute();
            }
            model.Press(p);

            std::vector<std::string> shown;
            for (size_t m = before; m < modal->Messages.size(); ++m)
                shown.push_back(modal->Messages[m].Text);
            const std::vector<std::string> expected(model.messages.begin() + std::ptrdiff_t(modelBefore),
                                                    model.messages.end());
            const std::string text = w->Editor->GetTextBuf();
            const int selStart = w->Editor->SelStart(), selLength = w->Editor->SelLength();
            const auto join = [](const std::vector<std::string>& v) {
                std::string s;
                for (const std::string& m : v)
                    s += "[" + m + "]";
                return s.empty() ? std::string("none") : s;
            };
            if (text != model.text || selStart != model.selStart || selLength != model.selLength || shown != expected) {
                const auto bytes = [](const std::string& b) {
                    return QByteArray::fromStdString(b).toPercentEncoding(" ").toStdString();
                };
                parted = "after press " + std::to_string(i + 1) + " (" + p + "): window text \"" + bytes(text) +
                         "\" selection " + std::to_string(selStart) + "+" + std::to_string(selLength) + " messages " +
                         join(shown) + "; model text \"" + bytes(model.text) + "\" selection " +
                         std::to_string(model.selStart) + "+" + std::to_string(model.selLength) + " messages " +
                         join(expected);
            }
        }
        return parted;
    }

    // Smaller cases that still fail, until none of the simplifications keeps the failure.
    Case Shrink(Case c)
    {
        for (bool smaller = true; smaller;) {
            smaller = false;
            std::vector<Case> candidates;
            const auto dropEach = [&](std::string Case::*s, size_t keep) {
                for (size_t i = 0; (c.*s).size() > keep && i < (c.*s).size(); ++i) {
                    Case d = c;
                    (d.*s).erase(i, 1);
                    candidates.push_back(d);
                }
            };
            const auto simplifyEach = [&](std::string& s, const std::function<std::string&(Case&)>& field) {
                for (size_t i = 0; i < s.size(); ++i)
                    if (s[i] != 'a') {
                        Case d = c;
                        field(d)[i] = 'a';
                        candidates.push_back(d);
                    }
            };
            dropEach(&Case::presses, 1);
            dropEach(&Case::text, 0);
            dropEach(&Case::replacement, 0);
            for (DialogSettings Case::*dialog : {&Case::find, &Case::replace}) {
                for (size_t i = 0; (c.*dialog).find.size() > 1 && i < (c.*dialog).find.size(); ++i) {
                    Case d = c;
                    (d.*dialog).find.erase(i, 1);
                    candidates.push_back(d);
                }
                if ((c.*dialog).matchCase || (c.*dialog).wholeWord) {
                    Case d = c;
                    (d.*dialog).matchCase = (d.*dialog).wholeWord = false;
                    candidates.push_back(d);
                }
                simplifyEach((c.*dialog).find, [dialog](Case& d) -> std::string& { return (d.*dialog).find; });
            }
            simplifyEach(c.text, [](Case& d) -> std::string& { return d.text; });
            simplifyEach(c.replacement, [](Case& d) -> std::string& { return d.replacement; });
            for (const Case& d : candidates)
                if (RunAlone(d)) {
                    c = d;
                    smaller = true;
                    break;
                }
        }
        return c;
    }

    std::optional<std::string> RunAlone(const Case& c)
    {
        TfrmEdit* w = NewWindow();
        std::optional<std::string> parted = Run(c, w);
        CloseWindow(w);
        return parted;
    }

private slots:
    void init()
    {
        modal = std::make_unique<ScriptedModal>();
        StartProgram();
    }

    void cleanup()
    {
        EndProgram();
        modal.reset();
    }

    void windowFollowsTheModel()
    {
        std::mt19937 random(20240611);
        const auto pick = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
        const auto symbols = [&](int low, int high) {
            std::string s(size_t(pick(low, high)), 'a');
            for (char& c : s)
                c = kSymbols[pick(0, 3)];
            return s;
        };
        const auto settings = [&] { return DialogSettings{symbols(1, 4), pick(0, 1) == 1, pick(0, 3) == 0}; };
        constexpr int kCases = 5000;
        // A window serves a few cases in a row: what one leaves behind must not reach the next.
        constexpr int kCasesPerWindow = 10;
        TfrmEdit* w = nullptr;
        Case previous;
        for (int n = 0; n < kCases; ++n) {
            Case c;
            // Short texts often, so that a press sequence runs to the end and round again.
            c.text = symbols(0, pick(0, 1) ? 12 : 60);
            c.find = settings();
            // Mostly one search in both dialogs, sometimes two that cross.
            c.replace = pick(0, 2) ? c.find : settings();
            c.replacement = symbols(0, 4);
            const char presses[] = {'F', 'f', 'R', 'A', 'F', 'f', 'R', 'A', 'F', 'f', 'R', 'X', 'T'};
            for (int i = pick(1, 8); i > 0; --i)
                c.presses += presses[pick(0, int(std::size(presses)) - 1)];
            if (n % kCasesPerWindow == 0)
                w = NewWindow();
            const std::optional<std::string> parted = Run(c, w);
            if (parted) {
                CloseWindow(w);
                const bool alone = RunAlone(c).has_value();
                const Case small = alone ? Shrink(c) : c;
                const std::string report =
                    "case " + std::to_string(n) +
                    (alone ? ", shrunk to: " + Describe(small) + "; " + RunAlone(small).value_or("(no longer fails)")
                           : ", only after " + Describe(previous) + " in the same window") +
                    "; first seen as " + Describe(c) + "; " + *parted;
                QFAIL(report.c_str());
            }
            if (n % kCasesPerWindow == kCasesPerWindow - 1)
                CloseWindow(w);
            previous = c;
        }
    }

    void goneWhileReplaceAllYields_data()
    {
        QTest::addColumn<QString>("how");

        QTest::newRow("window closed, then the frame destroyed") << "close window, destroy frame";
        QTest::newRow("frame destroyed with the window in it") << "destroy frame";
        // Last: the program is terminated from here on.
        QTest::newRow("File > Exit") << "exit";
    }

    // The document window and the frame go away while Replace All lets input through.
    void goneWhileReplaceAllYields()
    {
        QFETCH(QString, how);

        // Input is let through between every two pieces of Replace All; it comes once the
        // first replacements have been made.
        LetInputThroughAtEveryCheck();
        frmMain->MenuNewClick(nullptr);
        auto* w = static_cast<TfrmEdit*>(frmMain->ActiveMDIChild());
        widgets::SetText(*w->Editor, LinesOfA(4'000));
        w->Editor->SetSelStart(0);
        Setup(w->ReplaceDialog, {"a", false, false});
        w->ReplaceDialog->SetReplaceText("b");
        modal->Presses.push_back("&No");
        const std::weak_ptr<bool> frame = frmMain->AliveToken(), window = w->AliveToken();
        bool pressing = false, done = false;
        WhenLetThrough meanwhile(TextChanged(*w->Editor), [&] {
            QVERIFY2(pressing, "Replace All was over before it let input through");
            if (how == "exit") {
                frmMain->MenuExitClick(nullptr);
            } else {
                if (how.startsWith("close window"))
                    w->MenuCloseClick(nullptr);
                delete frmMain;
                frmMain = nullptr;
            }
            done = true;
        });
        pressing = true;
        w->ReplaceDialog->Press("ReplaceAll");
        pressing = false;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        if (frame.expired())
            frmMain = nullptr;
        QVERIFY(meanwhile.Done() && done);
        QVERIFY(frame.expired() && window.expired());
        // After File > Exit, Replace All may have finished (and said so) before the frame went.
        const std::vector<std::string> shown = modal->Texts();
        QCOMPARE(shown.empty() ? std::string() : shown.front(),
                 how == "destroy frame" ? std::string() : texts::SaveChanges(texts::kUntitled));
        QVERIFY(shown.size() <= (how == "exit" ? 2u : 1u));
        // Expected: the hourglass goes with the window that showed it.
        // Buggy: it stayed over the whole program.
        QCOMPARE(Screen->Cursor(), crDefault);
    }
};

QTEST_MAIN(TestSearchModel)
#include "tst_search_model.moc"
