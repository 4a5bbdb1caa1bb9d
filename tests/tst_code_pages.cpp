// A file's code page as the window takes it: which one its bytes choose, that every file loads
// and saves unchanged whatever it chose, and what typing, the status bar and the caret make of
// characters of several bytes.
#include "forms/MDIEdit.h"
#include "forms/MDIFrame.h"
#include "platform/Application.h"
#include "testsupport/Program.h"
#include "testsupport/ScriptedModal.h"
#include "testsupport/Widgets.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

// QTest::addColumn and QFETCH pass values around as meta types, so the enum has to be one before
// it can fill the "page" column below.
Q_DECLARE_METATYPE(text::CodePage)

namespace {

QByteArray ReadFile(const QString& path)
{
    // A file that cannot be opened reads as empty. The tests here compare against contents that
    // are not empty, so such a failure still shows as a mismatch.
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    // Opening for writing alone truncates, so nothing of an earlier row is left in the file,
    // although every row uses the same path.
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

} // namespace

class TestCodePages : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        QVERIFY(dir.isValid());
        path = dir.filePath("page.txt");
        // The program is not started here: a test first writes the file whose path it then passes
        // as an argument.
        modal = std::make_unique<ScriptedModal>();
    }

    void cleanup()
    {
        // The program ends first, so that a dialog it might raise on its way out still meets the
        // scripted one.
        EndProgram();
        modal.reset();
    }

    // Bytes that are valid UTF-8 throughout make a UTF-8 document; anything else is
    // Windows-1252, every byte a character, never partly decoded. Either way, saved unchanged.
    void badInputLoadsAndSavesUnchanged_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<text::CodePage>("page");
        constexpr auto kUtf8 = text::CodePage::Utf8;
        constexpr auto k1252 = text::CodePage::Windows1252;
        QTest::newRow("pure ASCII") << QByteArray("<p>plain</p>\r\n") << kUtf8;
        QTest::newRow("accents, euro, arrow, CJK, emoji")
            << QByteArray("<p>Caf\xC3\xA9 \xE2\x82\xAC \xE2\x86\x92 \xE4\xB8\xAD \xF0\x9F\x98\x80</p>\r\n") << kUtf8;
        QTest::newRow("a byte-order mark kept") << QByteArray("\xEF\xBB\xBFhi\r\n") << kUtf8;
        // The length is given because a bare literal would end at the NUL and leave only "a".
        QTest::newRow("a NUL in UTF-8") << QByteArray("a\0\xC3\xA9", 4) << kUtf8;
        QTest::newRow("Windows-1252 e acute alone") << QByteArray("caf\xE9\r\n") << k1252;
        // E2 82 begins the three-byte euro sign, E2 82 AC, and its last byte is absent.
        QTest::newRow("cut inside its last character") << QByteArray("ok \xE2\x82") << k1252;
        // C0 AF carries the bits of 2F, a slash, in two bytes where one is enough. The literal is
        // split because a hex escape takes in every hex digit after it, and "b" is one.
        QTest::newRow("an overlong slash") << QByteArray("a\xC0\xAF"
                                                         "b")
                                           << k1252;
        QTest::newRow("an overlong NUL") << QByteArray("a\xE0\x80\x80") << k1252;
        // ED A0 80 works out as D800, the first surrogate, which UTF-8 may not encode.
        QTest::newRow("a surrogate in UTF-8") << QByteArray("a\xED\xA0\x80"
                                                            "b")
                                              << k1252;
        QTest::newRow("F5 to FF") << QByteArray("\xF5\xF8\xFE\xFF") << k1252;
        // The bits of F4 90 80 80 give 0x100000 + 0x10000 = 0x110000, one past the last code
        // point.
        QTest::newRow("beyond U+10FFFF") << QByteArray("\xF4\x90\x80\x80") << k1252;
        QTest::newRow("a lone continuation byte") << QByteArray("a\x80"
                                                                "b")
                                                  << k1252;
        QTest::newRow("a NUL in Windows-1252") << QByteArray("\xE9\0z", 3) << k1252;
        // These bytes are valid in both pages, so here the declaration decides.
        QTest::newRow("declares Windows-1252, pure ASCII")
            << QByteArray("<meta charset=\"windows-1252\">\r\n<p>x</p>") << k1252;
        // The declaration does not outweigh the bytes: E9 would need continuation bytes after it,
        // and "<" is none.
        QTest::newRow("declares UTF-8, is not valid UTF-8")
            << QByteArray("<meta charset=\"utf-8\">\r\n<p>caf\xE9</p>") << k1252;
    }
    void badInputLoadsAndSavesUnchanged()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(text::CodePage, page);
        WriteFile(path, bytes);
        StartProgramOnScreen({path.toStdString()});
        TfrmEdit* w = frmMain->ActiveDocument();
        QVERIFY(w);
        QCOMPARE(widgets::CodePageOf(*w->Editor), page);
        // Marks the document changed without editing it, so the bytes compared below went through
        // a load and a save and nothing else.
        w->Editor->SetModified(true);
        w->MenuSaveClick(nullptr);
        QCOMPARE(ReadFile(path), bytes);
        QCOMPARE(modal->Texts(), std::vector<std::string>{});
    }

    // The page of the issue: é and → typed at its end are their UTF-8 bytes and nothing else,
    // and the status bar counts characters, not bytes.
    void typedIntoAUtf8PageAndSaved()
    {
        const QByteArray page("<p>Caf\xC3\xA9 \xE2\x82\xAC \xE2\x86\x92 \xE4\xB8\xAD</p>");
        WriteFile(path, page);
        StartProgramOnScreen({path.toStdString()});
        TfrmEdit* w = frmMain->ActiveDocument();
        QWidget* editor = widgets::EditorOf(*w->Editor);
        editor->setFocus();
        QTest::keyClick(editor, Qt::Key_End, Qt::ControlModifier);
        // <p>Café € → 中</p> is 17 characters: the caret stands in column 18.
        QCOMPARE(frmMain->StatusBar->Panels(0)->Text(), std::string("Line 1    Col 18"));
        for (const char* typed : {"\xC3\xA9", "\xE2\x86\x92"})
            QTest::sendKeyEvent(QTest::Click, editor, Qt::Key_unknown, QString::fromUtf8(typed), Qt::NoModifier);
        QCOMPARE(frmMain->StatusBar->Panels(0)->Text(), std::string("Line 1    Col 20"));
        QTest::keyClick(editor, Qt::Key_Left);
        // SelStart counts bytes. The two typed characters take 2 + 3 bytes, and one step left goes
        // back over all three of the arrow, which leaves 2 past the old end.
        QCOMPARE(w->Editor->SelStart(), page.size() + 2);
        w->MenuSaveClick(nullptr);
        QCOMPARE(ReadFile(path), page + "\xC3\xA9\xE2\x86\x92");
    }

    // A new document is UTF-8; a Windows-1252 page keeps typing in Windows-1252.
    void typingFollowsThePage_data()
    {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QByteArray>("after");
        QTest::newRow("new document") << QByteArray() << QByteArray("\xC3\xA9\xE2\x86\x92");
        // Typed é becomes the single byte E9. The arrow has no place in Windows-1252 and becomes
        // "?".
        QTest::newRow("Windows-1252 page") << QByteArray("\xE9") << QByteArray("\xE9\xE9?");
    }
    void typingFollowsThePage()
    {
        QFETCH(QByteArray, before);
        QFETCH(QByteArray, after);
        if (!before.isEmpty())
            WriteFile(path, before);
        // An empty "before" means no file and no argument; the document then comes from the New
        // command.
        StartProgramOnScreen(before.isEmpty() ? std::vector<AnsiString>{}
                                              : std::vector<AnsiString>{path.toStdString()});
        if (before.isEmpty())
            frmMain->MenuNewClick(nullptr);
        TfrmEdit* w = frmMain->ActiveDocument();
        QWidget* editor = widgets::EditorOf(*w->Editor);
        QTest::keyClick(editor, Qt::Key_End, Qt::ControlModifier);
        for (const char* typed : {"\xC3\xA9", "\xE2\x86\x92"})
            QTest::sendKeyEvent(QTest::Click, editor, Qt::Key_unknown, QString::fromUtf8(typed), Qt::NoModifier);
        QCOMPARE(QByteArray::fromStdString(w->Editor->GetTextBuf()), after);
    }

private:
    QTemporaryDir dir;
    QString path;
    std::unique_ptr<ScriptedModal> modal;
};

// The class is defined in this .cpp, so the moc output has to be included after it for its slots
// to be found.
QTEST_MAIN(TestCodePages)
#include "tst_code_pages.moc"
