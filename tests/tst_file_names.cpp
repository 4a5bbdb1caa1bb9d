// File names that are not UTF-8 through the real Open and Save dialogs: Qt shows such a byte as
// U+FFFD and does not list the file, so a name that comes back is the file it stands for, or
// the program says it cannot tell; it never opens or writes another file.
#include "forms/MDIEdit.h"
#include "forms/MDIFrame.h"
#include "testsupport/Program.h"
#include "testsupport/ScriptedModal.h"
#include "testsupport/Texts.h"
#include "testsupport/Widgets.h"

#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <memory>

namespace {

const QString kUnshown = QString(QChar::ReplacementCharacter);

bool MakeFile(const QByteArray& path, const QByteArray& bytes)
{
    const int fd = ::open(path.constData(), O_CREAT | O_WRONLY | O_TRUNC, 0644);
    const bool written = fd >= 0 && ::write(fd, bytes.constData(), size_t(bytes.size())) == bytes.size();
    return fd >= 0 && ::close(fd) == 0 && written;
}

QByteArray Bytes(const QByteArray& path)
{
    const int fd = ::open(path.constData(), O_RDONLY);
    if (fd < 0)
        return "<missing>";
    QByteArray bytes;
    char buffer[4096];
    ssize_t n;
    while ((n = ::read(fd, buffer, sizeof buffer)) > 0)
        bytes.append(buffer, n);
    ::close(fd);
    return bytes;
}

// A folder's entries by the bytes of their names, sorted (QDir leaves out names that are not
// UTF-8).
QByteArrayList Entries(const QByteArray& folder)
{
    QByteArrayList names;
    if (DIR* dir = ::opendir(folder.constData())) {
        while (const dirent* entry = ::readdir(dir))
            if (qstrcmp(entry->d_name, ".") != 0 && qstrcmp(entry->d_name, "..") != 0)
                names << QByteArray(entry->d_name);
        ::closedir(dir);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// The real file dialogs, with the user's part played here: what the dialog showed, and a name
// typed over the one it proposed ("" keeps it) before Enter.
class RealFileDialogs : public ScriptedModal {
public:
    std::deque<QString> Typed;
    QStringList ShownNames;
    QStringList ShownNotices;

    bool FileDialog(TFileDialogRequest& request) override
    {
        FileRequests.push_back(request);
        const QString typed = Typed.empty() ? QString() : Typed.front();
        if (!Typed.empty())
            Typed.pop_front();
        // Runs once the dialog's own loop does, the dialog shown.
        QTimer::singleShot(0, [this, typed] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            auto* edit = dialog->findChild<QLineEdit*>("fileNameEdit");
            QVERIFY(edit);
            ShownNames << edit->text();
            auto* notice = dialog->findChild<QLabel*>("UnlistedNotice");
            ShownNotices << (notice && notice->isVisibleTo(dialog) ? notice->text() : QString());
            if (!typed.isEmpty()) {
                // Typed where the user types: the dialog follows its name field only while it has the focus.
                QApplication::setActiveWindow(dialog);
                edit->setFocus();
                edit->selectAll();
                for (QChar c : typed) {
                    QTest::sendKeyEvent(QTest::Press, edit, Qt::Key_unknown, QString(c), Qt::NoModifier);
                    QTest::sendKeyEvent(QTest::Release, edit, Qt::Key_unknown, QString(c), Qt::NoModifier);
                }
            }
            QTest::keyClick(edit, Qt::Key_Return);
            if (dialog->isVisible())
                dialog->reject();
        });
        return QtModal().FileDialog(request);
    }
};

} // namespace

// Under the temporary folder T: caf\xE9.txt, caf\xE8.txt (both shown as caf\uFFFD.txt),
// naïve\xFF.txt, d\xE9j\xE0/x.txt and plain.txt.
class TestFileNames : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<RealFileDialogs> modal;
    QByteArray root;

    QByteArray T(const QByteArray& rest) const { return root + rest; }
    TfrmEdit* Active() const { return frmMain->ActiveDocument(); }

private slots:
    void init()
    {
        dir = std::make_unique<QTemporaryDir>();
        QVERIFY(dir->isValid());
        root = QFile::encodeName(dir->path());
        QVERIFY(MakeFile(T("/caf\xE9.txt"), "e acute\r\n"));
        QVERIFY(MakeFile(T("/caf\xE8.txt"), "e grave\r\n"));
        QVERIFY(MakeFile(T("/na\xC3\xAFve\xFF.txt"), "y diaeresis\r\n"));
        QCOMPARE(::mkdir(T("/d\xE9j\xE0").constData(), 0755), 0);
        QVERIFY(MakeFile(T("/d\xE9j\xE0/x.txt"), "in the folder\r\n"));
        QVERIFY(MakeFile(T("/plain.txt"), "plain\r\n"));
        modal = std::make_unique<RealFileDialogs>();
        StartProgram();
        frmMain->Show();
        frmMain->OpenFileDialog->FilterIndex = 4;
    }

    void cleanup()
    {
        EndProgram();
        modal.reset();
        dir.reset();
    }

    // Save as from a document whose name the dialog cannot show, or into such a folder.
    void saveAs_data()
    {
        QTest::addColumn<QByteArray>("document");
        QTest::addColumn<QString>("typed");     // "": the proposed name kept
        QTest::addColumn<QString>("shownName"); // in the name field, relative to the folder shown
        QTest::addColumn<QString>("shownNotice");
        QTest::addColumn<QByteArray>("written");      // "": nothing
        QTest::addColumn<QByteArrayList>("messages"); // the bytes of their texts, <T> for T

        // The names T holds that the dialog cannot list, as they are shown.
        const QString notice = "Not listed, as their names cannot be shown whole: caf" + kUnshown + ".txt, caf" +
                               kUnshown + ".txt, d" + kUnshown + "j" + kUnshown + ", na\u00EFve" + kUnshown +
                               ".txt. Type one as it stands here to choose it.";
        // Expected: the same file, after the question. Buggy: a new file caf\xEF\xBF\xBD.txt.
        QTest::newRow("proposed name kept")
            << QByteArray("/caf\xE9.txt") << ""
            << "caf" + kUnshown + ".txt" << notice << QByteArray("/caf\xE9.txt")
            << QByteArrayList{QByteArray::fromStdString(texts::OverwriteQuestion("<T>")) + "/caf\xE9.txt"};
        QTest::newRow("a name of its own typed")
            << QByteArray("/caf\xE9.txt") << "new.txt"
            << "caf" + kUnshown + ".txt" << notice << QByteArray("/new.txt") << QByteArrayList{};
        // Shown alike, caf\xE9.txt and caf\xE8.txt cannot be told apart.
        QTest::newRow("a shown name of two files typed")
            << QByteArray("/plain.txt") << "caf" + kUnshown + ".txt"
            << "plain.txt" << notice << QByteArray()
            << QByteArrayList{QByteArray::fromStdString(texts::CannotTellWhichFile("<T>/caf\xEF\xBF\xBD.txt"))};
        QTest::newRow("the shown name of one file typed")
            << QByteArray("/plain.txt") << "na\u00EFve" + kUnshown + ".txt"
            << "plain.txt" << notice << QByteArray("/na\xC3\xAFve\xFF.txt")
            << QByteArrayList{QByteArray::fromStdString(texts::OverwriteQuestion("<T>")) + "/na\xC3\xAFve\xFF.txt"};
        QTest::newRow("proposed name in a folder the dialog cannot show")
            << QByteArray("/d\xE9j\xE0/x.txt") << ""
            << "d" + kUnshown + "j" + kUnshown + "/x.txt" << notice << QByteArray("/d\xE9j\xE0/x.txt")
            << QByteArrayList{QByteArray::fromStdString(texts::OverwriteQuestion("<T>")) + "/d\xE9j\xE0/x.txt"};
    }
    void saveAs()
    {
        QFETCH(QByteArray, document);
        QFETCH(QString, typed);
        QFETCH(QString, shownName);
        QFETCH(QString, shownNotice);
        QFETCH(QByteArray, written);
        QFETCH(QByteArrayList, messages);

        TfrmEdit* window = CreateForm<TfrmEdit>(frmMain);
        window->LoadDocument(T(document).toStdString());
        QCOMPARE(QByteArray::fromStdString(window->PathName), T(document));
        const QByteArrayList before = Entries(root);
        window->Editor->SelectAll();
        window->Editor->SetSelTextBuf("edited");
        modal->Typed.push_back(typed);
        modal->Presses.push_back("&Yes");
        window->MenuSaveAs->Click();

        QCOMPARE(modal->ShownNames, QStringList{shownName});
        QCOMPARE(modal->ShownNotices, QStringList{shownNotice});
        QByteArrayList shown;
        for (const std::string& text : modal->Texts())
            shown << QByteArray::fromStdString(text).replace(root, "<T>");
        QCOMPARE(shown, messages);
        if (written.isEmpty()) {
            QCOMPARE(Entries(root), before);
            QCOMPARE(QByteArray::fromStdString(window->PathName), T(document));
            QVERIFY(window->Editor->Modified());
        } else {
            QCOMPARE(QByteArray::fromStdString(window->PathName), T(written));
            QCOMPARE(Bytes(T(written)), QByteArray("edited"));
            QByteArrayList expected = before;
            if (!expected.contains(written.mid(1)) && !written.mid(1).contains('/')) {
                expected << written.mid(1);
                std::sort(expected.begin(), expected.end());
            }
            QCOMPARE(Entries(root), expected);
        }
    }

    // The Open dialog does not list a name it cannot show, and says so; typed as shown it opens
    // the one file shown so.
    void open_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QByteArray>("opened"); // "": none
        QTest::newRow("the shown name of one file")
            << "na\u00EFve" + kUnshown + ".txt" << QByteArray("/na\xC3\xAFve\xFF.txt");
        QTest::newRow("the shown name of two files") << "caf" + kUnshown + ".txt" << QByteArray();
        QTest::newRow("a name that is shown") << "plain.txt" << QByteArray("/plain.txt");
    }
    void open()
    {
        QFETCH(QString, typed);
        QFETCH(QByteArray, opened);
        QDir::setCurrent(dir->path());
        frmMain->OpenFileDialog->FileName = T("/plain.txt").toStdString();
        modal->Typed.push_back(typed);
        frmMain->MenuOpenClick(nullptr);
        QCOMPARE(modal->ShownNotices.size(), 1);
        QVERIFY(modal->ShownNotices.front().startsWith("Not listed, as their names cannot be shown whole: caf"));
        if (opened.isEmpty()) {
            QCOMPARE(frmMain->MDIChildCount(), 0);
            QCOMPARE(modal->Messages.size(), size_t(1));
        } else {
            QVERIFY(Active());
            QCOMPARE(QByteArray::fromStdString(Active()->PathName), T(opened));
            QCOMPARE(QByteArray::fromStdString(Active()->Editor->GetTextBuf()), Bytes(T(opened)));
            QCOMPARE(modal->Texts(), std::vector<std::string>{});
        }
    }
};

QTEST_MAIN(TestFileNames)
#include "tst_file_names.moc"
