// Unsaved edits kept in a journal and offered back at the next start: a journal that a process
// left when it ended is planted in the state folder as a copy of one the program wrote, so each
// test decides when the "crash" comes. The writer's sync is waited for with FlushJournals.
#include "forms/MDIEdit.h"
#include "forms/MDIFrame.h"
#include "journal/Journal.h"
#include "platform/Application.h"
#include "testsupport/Files.h"
#include "testsupport/Nobody.h"
#include "testsupport/Program.h"
#include "testsupport/ScriptedModal.h"
#include "testsupport/Texts.h"
#include "testsupport/Widgets.h"

#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using Strings = std::vector<std::string>;

namespace {

TfrmEdit* Active() { return frmMain->ActiveDocument(); }

void Type(const QString& keys) { QTest::keyClicks(widgets::EditorOf(*Active()->Editor), keys); }

void Key(Qt::Key key) { QTest::keyClick(widgets::EditorOf(*Active()->Editor), key); }

// The program as a start makes it, with its frame on screen and its start-up questions answered.
void Start(std::vector<AnsiString> arguments = {})
{
    StartProgram(std::move(arguments));
    frmMain->Show();
    FlushDeferredEvents();
}

// The program ends as a crash would end it, as far as its journals go: they are on disk.
void End()
{
    FlushJournals();
    EndProgram();
    FlushJournals();
}

// A file-size limit, as a full disk fails a write; the one before is back when it goes.
struct FileSizeLimit {
    rlimit was{};
    FileSizeLimit() { ::getrlimit(RLIMIT_FSIZE, &was); }
    ~FileSizeLimit() { ::setrlimit(RLIMIT_FSIZE, &was); }
    bool Set(rlim_t bytes) const
    {
        rlimit to = was;
        to.rlim_cur = bytes;
        return ::setrlimit(RLIMIT_FSIZE, &to) == 0;
    }
};

// Numbered lines, more than the journal copies in memory for its writer.
std::string LargeText(char mark)
{
    std::string text;
    for (int line = 0; text.size() < (3 << 19); ++line)
        text += mark + std::to_string(line) + "\r\n";
    return text;
}

} // namespace

class TestRecovery : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    QString state_;
    QString doc_;
    std::unique_ptr<ScriptedModal> modal_;
    QByteArray planted_;

    QStringList Journals() const { return QDir(state_).entryList({"*.journal"}, QDir::Files, QDir::Name); }

    QByteArray JournalBytes() const
    {
        const QStringList names = Journals();
        return names.size() == 1 ? ReadFile(state_ + "/" + names[0]) : QByteArray("<not one journal>");
    }

    // Puts bytes where a process that has ended would have left its journal.
    QString Plant(const QByteArray& bytes, const QString& name = "1-1.journal") const
    {
        const QString file = state_ + "/" + name;
        return WriteFile(file, bytes) ? file : QString();
    }

    // The journal of doc_ with "one" replaced by "1" and a line break typed at the end, as the
    // program wrote it; firstEdit receives its size after the first of the two edits.
    QByteArray TwoEdits(qsizetype* firstEdit = nullptr)
    {
        Start({doc_.toStdString()});
        widgets::Select(*Active()->Editor, 0, 3);
        Type("1");
        FlushJournals();
        if (firstEdit)
            *firstEdit = JournalBytes().size();
        Active()->Editor->SetSelStart(Active()->Editor->GetTextLen());
        Key(Qt::Key_Return);
        FlushJournals();
        const QByteArray bytes = JournalBytes();
        End();
        return bytes;
    }

private slots:
    void init()
    {
        QVERIFY(dir_.isValid());
        state_ = dir_.path() + "/state/tarvik";
        qputenv("XDG_STATE_HOME", Native(dir_.path() + "/state"));
        doc_ = dir_.path() + "/stick/doc.txt";
        QVERIFY(WriteFile(doc_, "one\ntwo"));
        modal_ = std::make_unique<ScriptedModal>();
    }

    void cleanup()
    {
        End();
        modal_.reset();
        QDir(dir_.path()).removeRecursively();
        QDir().mkpath(dir_.path());
    }

    void recoveredOnYesDiscardedOnNoKeptOnCancel_data()
    {
        QTest::addColumn<bool>("untitled");
        QTest::addColumn<QString>("answer");
        for (bool untitled : {false, true})
            for (const char* answer : {"&Yes", "&No", "Cancel"})
                QTest::addRow("%s, %s", untitled ? "untitled" : "file", answer) << untitled << QString(answer);
    }

    void recoveredOnYesDiscardedOnNoKeptOnCancel()
    {
        QFETCH(bool, untitled);
        QFETCH(QString, answer);
        Start(untitled ? std::vector<AnsiString>{} : std::vector<AnsiString>{doc_.toStdString()});
        if (untitled)
            frmMain->MenuNewClick(nullptr);
        Active()->Editor->SetSelStart(Active()->Editor->GetTextLen());
        Type("xy");
        Key(Qt::Key_Return);
        Type("z");
        const AnsiString typed = Active()->Editor->GetTextBuf();
        FlushJournals();
        planted_ = JournalBytes();
        const QString planted = Plant(planted_);
        End();
        QCOMPARE(Journals(), QStringList{"1-1.journal"});

        modal_->Presses = {answer.toStdString()};
        Start();
        const std::string document = untitled ? texts::kAnUntitledDocument : doc_.toStdString();
        QCOMPARE(modal_->Texts(), Strings{texts::RecoverQuestion(document)});
        QCOMPARE(modal_->Messages[0].Buttons, (Strings{"&Yes", "&No", "Cancel"}));
        if (answer == "&Yes") {
            QCOMPARE(frmMain->MDIChildCount(), 1);
            QCOMPARE(Active()->Editor->GetTextBuf(), typed);
            QVERIFY(Active()->Editor->Modified());
            QCOMPARE(Active()->PathName, untitled ? texts::kUntitled : doc_.toStdString());
            QCOMPARE(Active()->Caption(), untitled ? texts::kUntitled : std::string("doc"));
            // The window goes on with the journal it came from, so that a crash at any point of
            // the recovery leaves one journal of these edits.
            FlushJournals();
            QCOMPARE(Journals(), QStringList{"1-1.journal"});
            QCOMPARE(ReadFile(planted), planted_);
            Type("!");
            FlushJournals();
            QCOMPARE(Journals(), QStringList{"1-1.journal"});
            const QByteArray more = ReadFile(planted);
            QVERIFY(more.size() > planted_.size() && more.startsWith(planted_));
        } else {
            QCOMPARE(frmMain->MDIChildCount(), 0);
            QCOMPARE(QFile::exists(planted), answer == "Cancel");
        }
        End();
        modal_->Messages.clear();
        Start();
        QCOMPARE(modal_->Texts().size(), answer == "Cancel" ? size_t(1) : size_t(0));
    }

    // A crash while the last record was being written: whatever part of it reached the disk,
    // the edits before it come back, and none half made.
    void cutShortGivesBackEveryWholeEdit_data()
    {
        QTest::addColumn<int>("cut");
        // The last record is a line break: 8 bytes of length, 16 of position and count, the
        // two bytes, 8 of checksum.
        for (int cut = 0; cut < 34; ++cut)
            QTest::addRow("%d bytes of the last record", cut) << cut;
        QTest::addRow("all of it") << 34;
    }

    void cutShortGivesBackEveryWholeEdit()
    {
        QFETCH(int, cut);
        qsizetype firstEdit = 0;
        const QByteArray whole = TwoEdits(&firstEdit);
        QCOMPARE(whole.size() - firstEdit, qsizetype(34));
        Plant(whole.left(firstEdit + cut));

        modal_->Presses = {"&Yes"};
        Start();
        QCOMPARE(modal_->Texts(), Strings{texts::RecoverQuestion(doc_.toStdString())});
        QCOMPARE(Active()->Editor->GetTextBuf(), cut == 34 ? "1\r\ntwo\r\n" : "1\r\ntwo");
        QVERIFY(Active()->Editor->Modified());
    }

    // A damaged journal, and one that is not ours to read, are said once and left as they are.
    void damagedOrUnknownReportedOnceAndKept_data()
    {
        QTest::addColumn<QString>("what");
        QTest::newRow("a record damaged") << "damaged";
        QTest::newRow("a newer format") << "newer";
        QTest::newRow("not a journal") << "garbage";
    }

    void damagedOrUnknownReportedOnceAndKept()
    {
        QFETCH(QString, what);
        const bool damaged = what == "damaged";
        QByteArray bytes = QByteArray("some notes of mine\n");
        if (damaged) {
            bytes = TwoEdits();
            // The inserted "1" of the first record, which a good record follows.
            bytes[bytes.lastIndexOf("1", bytes.size() - 34)] = '2';
        } else if (what == "newer") {
            bytes = QByteArray("TARVIKJ\n\x7f\0\0\0", 12) + QByteArray(100, 'x');
        }
        const QString planted = Plant(bytes);
        modal_->Presses = {"OK"};
        Start();
        const std::string file = planted.toStdString();
        QCOMPARE(modal_->Texts(), Strings{damaged ? texts::DamagedJournal(file) : texts::UnreadableJournal(file)});
        QCOMPARE(modal_->Messages[0].Type, mtInformation);
        QCOMPARE(frmMain->MDIChildCount(), 0);
        End();
        Start();
        QCOMPARE(modal_->Texts().size(), size_t(1));
        QCOMPARE(ReadFile(planted), bytes);
    }

    // The journal keeps the text its edits were made on: when the file has changed, or is not
    // there (a stick pulled out, a share unmounted), they come back on it in an Untitled window,
    // and nothing is removed that the user did not give up.
    void changedOrMissingFileRecoveredFromTheCopy_data()
    {
        QTest::addColumn<QString>("what");
        QTest::addColumn<QString>("answer");
        for (const char* what : {"written over", "removed", "folder gone"})
            for (const char* answer : {"&Yes", "&No", "Cancel"})
                QTest::addRow("%s, %s", what, answer) << QString(what) << QString(answer);
    }

    void changedOrMissingFileRecoveredFromTheCopy()
    {
        QFETCH(QString, what);
        QFETCH(QString, answer);
        const QString planted = Plant(TwoEdits());
        const QString stick = QFileInfo(doc_).absolutePath();
        if (what == "written over")
            QVERIFY(WriteFile(doc_, "one\ntwo and more"));
        else if (what == "removed")
            QVERIFY(QFile::remove(doc_));
        else
            QVERIFY(QDir().rename(stick, stick + ".away"));
        const bool away = what != "written over";
        const QByteArray onDisk = ReadFile(doc_);

        modal_->Presses = {answer.toStdString()};
        Start();
        QCOMPARE(modal_->Texts(), Strings{texts::RecoverFromCopyQuestion(doc_.toStdString(), away)});
        QCOMPARE(modal_->Messages[0].Buttons, (Strings{"&Yes", "&No", "Cancel"}));
        if (answer == "&Yes") {
            QCOMPARE(frmMain->MDIChildCount(), 1);
            QCOMPARE(Active()->Editor->GetTextBuf(), std::string("1\r\ntwo\r\n"));
            QCOMPARE(Active()->PathName, texts::kUntitled);
            QVERIFY(Active()->Editor->Modified());
            FlushJournals();
            QCOMPARE(Journals(), QStringList{"1-1.journal"});
        } else {
            QCOMPARE(frmMain->MDIChildCount(), 0);
            QCOMPARE(QFile::exists(planted), answer == "Cancel");
        }
        QCOMPARE(ReadFile(doc_), onDisk);
        End();

        // The folder back, the edits are offered on their file again.
        if (what == "folder gone")
            QVERIFY(QDir().rename(stick + ".away", stick));
        modal_->Messages.clear();
        modal_->Presses = {"&Yes"};
        Start();
        if (answer != "Cancel") {
            QCOMPARE(modal_->Texts(), Strings{});
        } else if (what == "folder gone") {
            QCOMPARE(modal_->Texts(), Strings{texts::RecoverQuestion(doc_.toStdString())});
            QCOMPARE(Active()->Editor->GetTextBuf(), std::string("1\r\ntwo\r\n"));
            QCOMPARE(Active()->PathName, doc_.toStdString());
        } else {
            QCOMPARE(modal_->Texts(), Strings{texts::RecoverFromCopyQuestion(doc_.toStdString(), away)});
        }
    }

    // A file that another program changed after it was loaded, and before the first edit,
    // leaves the journal no copy of the text the edits are made on. Changed, the user is told
    // once and the journal is left where it is; not there, it is kept and asked about again.
    void fileWithoutCopyKeepsItsJournal_data()
    {
        QTest::addColumn<bool>("removed");
        QTest::newRow("changed") << false;
        QTest::newRow("removed") << true;
    }

    void fileWithoutCopyKeepsItsJournal()
    {
        QFETCH(bool, removed);
        Start({doc_.toStdString()});
        QVERIFY(WriteFile(doc_, "changed by another program"));
        Type("x");
        FlushJournals();
        const QByteArray bytes = JournalBytes();
        const QString planted = Plant(bytes);
        End();
        if (removed)
            QVERIFY(QFile::remove(doc_));
        modal_->Presses = {"OK"};
        Start();
        const std::string told = removed ? texts::CannotFindFile(doc_.toStdString())
                                         : texts::CannotRecoverChangedFile(doc_.toStdString(), planted.toStdString());
        QCOMPARE(modal_->Texts(), Strings{told});
        QCOMPARE(frmMain->MDIChildCount(), 0);
        End();
        Start();
        QCOMPARE(modal_->Texts(), removed ? (Strings{told, told}) : Strings{told});
        QCOMPARE(ReadFile(planted), bytes);
    }

    // A journal whose edits do not fit the text is reported as damaged; the ones after it are
    // still offered, and no empty window is left.
    void journalThatDoesNotFitHoldsUpNoOther()
    {
        Start();
        frmMain->MenuNewClick(nullptr);
        Type("abc");
        FlushJournals();
        const QByteArray whole = JournalBytes();
        End();
        // Without its first edit, the second one inserts beyond the end of the empty text.
        const qsizetype record = 8 + 16 + 1 + 8;
        const qsizetype head = whole.size() - 3 * record;
        const QString unfit = Plant(whole.left(head) + whole.mid(head + record), "1-1.journal");
        Plant(whole, "1-2.journal");

        modal_->Presses = {"&Yes", "OK", "&Yes"};
        Start();
        QCOMPARE(modal_->Texts(), (Strings{texts::RecoverQuestion(texts::kAnUntitledDocument),
                                           texts::DamagedJournal(unfit.toStdString()),
                                           texts::RecoverQuestion(texts::kAnUntitledDocument)}));
        FlushDeferredEvents();
        QCOMPARE(frmMain->MDIChildCount(), 1);
        QCOMPARE(Active()->Editor->GetTextBuf(), std::string("abc"));
        End();
        Start();
        QCOMPARE(modal_->Texts().size(), size_t(3));
    }

    // The recovery is offered whatever became of the files named on the command line.
    void recoveryOfferedAfterAnArgumentFails()
    {
        Plant(TwoEdits());
        const QString big = dir_.path() + "/big.txt";
        QVERIFY(WriteFile(big, ""));
        QVERIFY(::truncate(Native(big).constData(), off_t(3) << 30) == 0);
        modal_->Presses = {"OK", "Cancel"};
        Start({doc_.toStdString(), big.toStdString(), doc_.toStdString()});
        const Strings shown = modal_->Texts();
        QCOMPARE(shown.size(), size_t(2));
        QCOMPARE(modal_->Messages[0].Type, mtError);
        QCOMPARE(shown[1], texts::RecoverQuestion(doc_.toStdString()));
    }

    // A FIFO in the state folder never stalls the start, nor does anything but a regular file
    // count as a journal or as the list of those reported.
    void specialFilesInTheStateFolderAreSkipped()
    {
        const QByteArray bytes = TwoEdits();
        Plant(bytes, "1-2.journal");
        for (const char* name : {"1-1.journal", "reported"})
            QCOMPARE(::mkfifo(Native(state_ + "/" + name).constData(), 0600), 0);
        modal_->Presses = {"Cancel"};
        Start();
        QCOMPARE(modal_->Texts(), Strings{texts::RecoverQuestion(doc_.toStdString())});
    }

    // What the state folder holds is looked at before it is read: a list linked to an endless
    // file, or a journal made large by a hole, costs no memory to speak of.
    void hugeFilesInTheStateFolderAreNotReadWhole_data()
    {
        QTest::addColumn<QString>("what");
        QTest::newRow("a sparse journal") << "sparse";
        QTest::newRow("the list links to /dev/zero") << "zero";
    }

    void hugeFilesInTheStateFolderAreNotReadWhole()
    {
        QFETCH(QString, what);
        const QString planted = Plant(TwoEdits());
        if (what == "sparse")
            QVERIFY(::truncate(Native(planted).constData(), off_t(3) << 30) == 0);
        else
            QVERIFY(QFile::link("/dev/zero", state_ + "/reported"));
        struct rusage before {
        }, after{};
        ::getrusage(RUSAGE_SELF, &before);
        modal_->Presses = {"&Yes"};
        Start();
        ::getrusage(RUSAGE_SELF, &after);
        QVERIFY2(after.ru_maxrss - before.ru_maxrss < 256 * 1024,
                 qPrintable(QString("%1 kB more").arg(after.ru_maxrss - before.ru_maxrss)));
        // The hole is where the writing stopped: every edit before it comes back.
        QCOMPARE(modal_->Texts(), Strings{texts::RecoverQuestion(doc_.toStdString())});
        QCOMPARE(Active()->Editor->GetTextBuf(), std::string("1\r\ntwo\r\n"));
    }

    // Another Tarvik that is running holds its journal: it is neither offered nor touched, and
    // it is offered once that process has ended.
    void liveProcessJournalLeftAlone()
    {
        const QByteArray bytes = TwoEdits();
        const QString planted = Plant(bytes);
        int ready[2], release[2];
        QVERIFY(::pipe(ready) == 0 && ::pipe(release) == 0);
        const pid_t holder = ::fork();
        QVERIFY(holder >= 0);
        if (holder == 0) {
            ::close(release[1]);
            const int fd = ::open(Native(planted).constData(), O_RDONLY);
            char byte = fd >= 0 && ::flock(fd, LOCK_EX) == 0 ? 'y' : 'n';
            (void)!::write(ready[1], &byte, 1);
            (void)!::read(release[0], &byte, 1);
            ::_exit(0);
        }
        ::close(ready[1]);
        ::close(release[0]);
        char locked = 0;
        QCOMPARE(::read(ready[0], &locked, 1), ssize_t(1));
        QCOMPARE(locked, 'y');

        Start();
        QCOMPARE(modal_->Texts(), Strings{});
        QCOMPARE(ReadFile(planted), bytes);
        End();

        ::close(release[1]);
        int status = 0;
        QCOMPARE(::waitpid(holder, &status, 0), holder);
        ::close(ready[0]);
        Start();
        QCOMPARE(modal_->Texts(), Strings{texts::RecoverQuestion(doc_.toStdString())});
    }

    // The program hears SIGTERM on a thread of its own; a process forked from it (a helper that
    // does not exec) has no such thread and must still end on it.
    void forkedProcessEndsOnSigterm()
    {
        Start({doc_.toStdString()});
        int hold[2];
        QVERIFY(::pipe(hold) == 0);
        const pid_t child = ::fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            ::close(hold[1]);
            char byte;
            (void)!::read(hold[0], &byte, 1);
            ::_exit(0);
        }
        ::close(hold[0]);
        QCOMPARE(::kill(child, SIGTERM), 0);
        ::close(hold[1]);
        int status = 0;
        QCOMPARE(::waitpid(child, &status, 0), child);
        QVERIFY2(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM, "the child lived on after SIGTERM");
    }

    void twoWindowsOnOneFileEachRecoverTheirOwn()
    {
        Start({doc_.toStdString(), doc_.toStdString()});
        std::vector<TfrmEdit*> windows;
        for (TForm* form : frmMain->MDIChildren())
            windows.push_back(static_cast<TfrmEdit*>(form));
        QCOMPARE(windows.size(), size_t(2));
        QTest::keyClicks(widgets::EditorOf(*windows[0]->Editor), "A");
        QTest::keyClicks(widgets::EditorOf(*windows[1]->Editor), "B");
        FlushJournals();
        const QStringList own = Journals();
        QCOMPARE(own.size(), 2);
        for (int i = 0; i < 2; ++i)
            Plant(ReadFile(state_ + "/" + own[i]), QString("1-%1.journal").arg(i + 1));
        End();

        modal_->Presses = {"&Yes", "&Yes"};
        Start();
        QCOMPARE(modal_->Texts().size(), size_t(2));
        Strings texts;
        for (TForm* form : frmMain->MDIChildren())
            texts.push_back(static_cast<TfrmEdit*>(form)->Editor->GetTextBuf());
        std::sort(texts.begin(), texts.end());
        QCOMPARE(texts, (Strings{"Aone\r\ntwo", "Bone\r\ntwo"}));
    }

    void journalRemovedWhenTheEditsAreSavedOrGivenUp_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("Save") << "save";
        QTest::newRow("Close, No") << "close";
        QTest::newRow("Exit, No") << "exit";
    }

    void journalRemovedWhenTheEditsAreSavedOrGivenUp()
    {
        QFETCH(QString, how);
        Start({doc_.toStdString()});
        Type("new ");
        FlushJournals();
        QCOMPARE(Journals().size(), 1);
        modal_->Presses = {"&No"};
        if (how == "save")
            Active()->MenuSaveClick(nullptr);
        else if (how == "close")
            Active()->MenuCloseClick(nullptr);
        else
            frmMain->MenuExitClick(nullptr);
        FlushDeferredEvents();
        FlushJournals();
        QCOMPARE(Journals(), QStringList{});
        QCOMPARE(ReadFile(doc_), how == "save" ? QByteArray("new one\r\ntwo") : QByteArray("one\ntwo"));
        if (how == "exit")
            frmMain = nullptr;
        End();
        QCOMPARE(Listing(state_), QStringList{});
    }

    // A state folder that another user owns or may write to is refused: nothing is read or
    // written through it, and the user is told when the first edit would go there.
    void untrustedStateFolderRefused_data()
    {
        QTest::addColumn<QString>("what");
        QTest::newRow("another user's") << "owner";
        QTest::newRow("writable by others") << "mode";
        QTest::newRow("made by another user, with links to the user's files") << "attack";
    }

    void untrustedStateFolderRefused()
    {
        QFETCH(QString, what);
        if (::geteuid() != 0)
            QSKIP("needs root, to make a folder that another user owns");
        const QString victim = dir_.path() + "/victim.txt";
        QVERIFY(WriteFile(victim, "precious\n"));
        if (what == "attack") {
            // Another user who may write where XDG_STATE_HOME points makes the folder first.
            QVERIFY(QDir().mkpath(dir_.path() + "/state"));
            QCOMPARE(::chmod(Native(dir_.path()).constData(), 0711), 0);
            QCOMPARE(::chmod(Native(dir_.path() + "/state").constData(), 0777), 0);
            const QByteArray folder = Native(state_), target = Native(victim);
            const std::string made = AsNobody([&]() -> std::string {
                const std::string at = folder.toStdString();
                const bool ok = ::mkdir(at.c_str(), 0755) == 0 && WriteFile(state_ + "/1-1.journal", "not a journal") &&
                                WriteFile(state_ + "/reported", "gone.journal\n") &&
                                ::symlink(target.constData(), (at + "/reported.new").c_str()) == 0;
                return ok ? "made" : std::strerror(errno);
            });
            QCOMPARE(made, std::string("made"));
        } else {
            QVERIFY(QDir().mkpath(state_));
            QVERIFY(what == "owner" ? GiveAway(Native(state_).constData())
                                    : ::chmod(Native(state_).constData(), 0777) == 0);
        }
        const QStringList before = Listing(state_);

        Start();
        QCOMPARE(modal_->Texts(), Strings{});
        frmMain->MenuNewClick(nullptr);
        Type("a");
        FlushJournals();
        FlushDeferredEvents();
        QCOMPARE(modal_->Texts(), Strings{texts::CannotKeepChangesSafe(
                                      state_.toStdString(), "it is not a folder of yours that only you can write to")});
        QCOMPARE(ReadFile(victim), QByteArray("precious\n"));
        QCOMPARE(Listing(state_), before);
    }

    // A journal that cannot be written on (a full disk, a file-size limit) keeps what it holds,
    // takes the edits once it can, and the user is told again when it fails again.
    void journalThatCannotBeWrittenKeepsItsEditsAndGoesOn()
    {
        Start({doc_.toStdString()});
        Type("a");
        FlushJournals();
        QCOMPARE(Journals().size(), 1);
        const QString file = state_ + "/" + Journals()[0];
        const qint64 size = QFileInfo(file).size();
        FileSizeLimit limit;
        const Strings told{texts::CannotKeepChangesSafe(state_.toStdString(), std::strerror(EFBIG))};

        QVERIFY(limit.Set(rlim_t(size) + 8));
        Type("b");
        FlushJournals();
        Type("c");
        FlushJournals();
        FlushDeferredEvents();
        QCOMPARE(modal_->Texts(), told);
        QCOMPARE(QFileInfo(file).size(), size);

        QVERIFY(limit.Set(limit.was.rlim_cur));
        Type("d");
        FlushJournals();
        const AnsiString typed = Active()->Editor->GetTextBuf();
        const QByteArray bytes = ReadFile(file);
        QVERIFY(limit.Set(rlim_t(bytes.size())));
        Type("e");
        FlushJournals();
        FlushDeferredEvents();
        QCOMPARE(modal_->Texts(), (Strings{told[0], told[0]}));
        QVERIFY(limit.Set(limit.was.rlim_cur));

        Plant(bytes);
        End();
        modal_->Messages.clear();
        modal_->Presses = {"&Yes"};
        Start();
        QCOMPARE(modal_->Texts(), Strings{texts::RecoverQuestion(doc_.toStdString())});
        QCOMPARE(Active()->Editor->GetTextBuf(), typed);
        QCOMPARE(typed, std::string("abcdone\r\ntwo"));
    }

    // Large inserts go to the journal by a way of their own: in order with the small edits
    // around them, whole after the program is gone, and on into the journal taken over.
    void largeEditsRecoveredInOrder()
    {
        Start({doc_.toStdString()});
        Active()->Editor->SetSelTextBuf(LargeText('a'));
        Type("x");
        Active()->MenuSelectAllClick(nullptr);
        Active()->MenuDeleteClick(nullptr);
        Active()->MenUndoClick(nullptr);
        Active()->Editor->SetSelStart(Active()->Editor->GetTextLen());
        Type("y");
        AnsiString typed = Active()->Editor->GetTextBuf();
        QCOMPARE(typed, LargeText('a') + "xone\r\ntwoy");
        FlushJournals();
        planted_ = JournalBytes();
        const QString planted = Plant(planted_);
        End();

        modal_->Presses = {"&Yes"};
        Start();
        QCOMPARE(Active()->Editor->GetTextBuf(), typed);
        Active()->Editor->SetSelStart(0);
        Active()->Editor->SetSelTextBuf(LargeText('b'));
        Type("z");
        typed = Active()->Editor->GetTextBuf();
        FlushJournals();
        const QByteArray more = ReadFile(planted);
        QVERIFY(more.startsWith(planted_));
        End();

        Plant(more);
        modal_->Messages.clear();
        modal_->Presses = {"&Yes"};
        Start();
        QCOMPARE(modal_->Texts(), Strings{texts::RecoverQuestion(doc_.toStdString())});
        QCOMPARE(Active()->Editor->GetTextBuf(), typed);
    }

    // A large insert that cannot be written is kept as a small one is, whether it could not be
    // set aside on disk either or only the journal is full, and goes in once the journal can
    // take it.
    void largeEditThatCannotBeWrittenIsKept_data()
    {
        QTest::addColumn<bool>("setAside");
        QTest::addRow("nothing can be written") << false;
        QTest::addRow("only the journal is full") << true;
    }

    void largeEditThatCannotBeWrittenIsKept()
    {
        QFETCH(bool, setAside);
        Start({doc_.toStdString()});
        Type("a");
        FlushJournals();
        const QString file = state_ + "/" + Journals()[0];
        const qint64 size = QFileInfo(file).size();
        const std::string large = LargeText('b');
        // The record of the insert alone fits, the journal with it does not.
        const rlim_t record = rlim_t(large.size()) + 32;
        QVERIFY(rlim_t(size) > 64);
        FileSizeLimit limit;
        QVERIFY(limit.Set(setAside ? record + 64 : rlim_t(size) + 8));
        Active()->Editor->SetSelTextBuf(large);
        FlushJournals();
        Type("c");
        FlushJournals();
        FlushDeferredEvents();
        QCOMPARE(modal_->Texts(), Strings{texts::CannotKeepChangesSafe(state_.toStdString(), std::strerror(EFBIG))});
        QCOMPARE(QFileInfo(file).size(), size);

        QVERIFY(limit.Set(limit.was.rlim_cur));
        Type("d");
        FlushJournals();
        const AnsiString typed = Active()->Editor->GetTextBuf();
        QCOMPARE(typed, "a" + large + "cdone\r\ntwo");
        Plant(ReadFile(file));
        End();
        modal_->Messages.clear();
        modal_->Presses = {"&Yes"};
        Start();
        QCOMPARE(Active()->Editor->GetTextBuf(), typed);
    }

    // Editing and saving go on without a journal; the user is told once.
    void unwritableStateFolderToldOnce()
    {
        QVERIFY(WriteFile(dir_.path() + "/state", "a file where the folder should be"));
        Start({doc_.toStdString()});
        Type("a");
        FlushJournals();
        FlushDeferredEvents();
        frmMain->MenuNewClick(nullptr);
        Type("b");
        FlushJournals();
        FlushDeferredEvents();
        QCOMPARE(modal_->Texts(), Strings{texts::CannotKeepChangesSafe(state_.toStdString(), std::strerror(ENOTDIR))});
        QCOMPARE(modal_->Messages[0].Type, mtInformation);
        static_cast<TfrmEdit*>(frmMain->MDIChildren()[0])->MenuSaveClick(nullptr);
        QCOMPARE(ReadFile(doc_), QByteArray("aone\r\ntwo"));
    }
};

QTEST_MAIN(TestRecovery)
#include "tst_recovery.moc"
