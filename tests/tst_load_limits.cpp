// Files the editor cannot hold: 2 GiB or more (sparse, so they cost no disk), a file of /proc
// that says its size is 0 and reads on almost without end, and a load that runs out of memory.
// Each is refused in words, in the error box, and leaves an empty Untitled window.
#include "forms/MDIEdit.h"
#include "forms/MDIFrame.h"
#include "platform/Application.h"
#include "platform/TextFile.h"
#include "testsupport/Program.h"
#include "testsupport/ScriptedModal.h"
#include "testsupport/Texts.h"

#include <QTemporaryDir>
#include <QtTest>

#include <fstream>
#include <sstream>
#include <sys/resource.h>
#include <unistd.h>

namespace {

constexpr qint64 kGiB = qint64(1) << 30;
// The most the editor holds: 2 GiB less 1 MiB, less one byte.
constexpr qint64 kMostBytes = 2146435071;

enum class Memory { Plenty, Scarce };

// The process's address space now, in bytes.
qint64 AddressSpace()
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmSize:", 0) == 0)
            return qint64(std::stoll(line.substr(7))) * 1024;
    return -1;
}

// Until destroyed, memory beyond what the process has now plus room runs out (RLIMIT_AS).
class ScarceMemory {
public:
    explicit ScarceMemory(qint64 room)
    {
        ::getrlimit(RLIMIT_AS, &old_);
        rlimit scarce = old_;
        scarce.rlim_cur = rlim_t(AddressSpace() + room);
        set_ = ::setrlimit(RLIMIT_AS, &scarce) == 0;
    }
    ~ScarceMemory() { ::setrlimit(RLIMIT_AS, &old_); }
    bool Set() const { return set_; }

private:
    rlimit old_{};
    bool set_ = false;
};

std::string ReadWithStream(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::stringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

// What loading makes of a file's line breaks: LF, CR and CR LF each become CR LF.
std::string CrLf(const std::string& bytes)
{
    std::string out;
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')
            continue;
        out += bytes[i] == '\r' || bytes[i] == '\n' ? std::string("\r\n") : std::string(1, bytes[i]);
    }
    return out;
}

} // namespace

class TestLoadLimits : public QObject {
    Q_OBJECT

    std::unique_ptr<ScriptedModal> modal;
    QTemporaryDir dir;

    // A sparse file of size bytes: its blocks are never written.
    QString Sparse(qint64 size)
    {
        const QString path = dir.filePath(QString::number(size) + ".txt");
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || !file.resize(size))
            return {};
        return path;
    }

    // A new window, and path loaded into it as opening a file does, its errors shown as a
    // command's are.
    TfrmEdit* Open(const std::string& path, Memory memory = Memory::Plenty)
    {
        frmMain->MenuNewClick(nullptr);
        auto* window = frmMain->ActiveDocument();
        if (memory == Memory::Plenty) {
            RunHandler([&] { window->LoadDocument(path); });
        } else {
            ScarceMemory scarce(32 << 20);
            if (!scarce.Set())
                return nullptr;
            RunHandler([&] { window->LoadDocument(path); });
        }
        return window;
    }

private slots:
    void init()
    {
        QVERIFY(dir.isValid());
        modal = std::make_unique<ScriptedModal>();
        StartProgram();
    }

    void cleanup()
    {
        EndProgram();
        modal.reset();
    }

    void refused_data()
    {
        QTest::addColumn<qint64>("size"); // of a sparse file; 0 for the path
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("memory");
        QTest::addColumn<QString>("why");
        const QString tooLarge = "It is larger than 2,146,435,071 bytes, the most Tarvik can hold.";
        const QString noMemory = "There is not enough memory to hold it.";
        const int plenty = int(Memory::Plenty);
        QTest::newRow("one byte more than the most") << kMostBytes + 1 << QString() << plenty << tooLarge;
        QTest::newRow("2 GiB") << 2 * kGiB << QString() << plenty << tooLarge;
        // Taken as 32 bits it would be one byte.
        QTest::newRow("4 GiB and a byte") << 4 * kGiB + 1 << QString() << plenty << tooLarge;
        // Its size says 0; read on, it would give some 256 GiB.
        QTest::newRow("/proc/self/pagemap") << qint64(0) << QString("/proc/self/pagemap") << plenty << tooLarge;
        // 256 MiB to read with 32 MiB to spare: it cannot even be read.
        QTest::newRow("memory runs out reading")
            << 256 * (qint64(1) << 20) << QString() << int(Memory::Scarce) << noMemory;
    }

    void refused()
    {
        QFETCH(qint64, size);
        QFETCH(QString, path);
        QFETCH(int, memory);
        QFETCH(QString, why);
        if (path.isEmpty())
            path = Sparse(size);
        else if (!QFile::exists(path))
            QSKIP("this system has no such file");
        QVERIFY(!path.isEmpty());

#if defined(__SANITIZE_ADDRESS__)
        if (Memory(memory) == Memory::Scarce)
            QSKIP("AddressSanitizer reserves its own address space: a limit on it ends the process");
#endif
        TfrmEdit* window = Open(path.toStdString(), Memory(memory));
        QCOMPARE(modal->Texts(),
                 std::vector<std::string>{texts::CannotOpen(path.toStdString()) + "\n" + why.toStdString()});
        QCOMPARE(modal->Messages.front().Type, mtError);
        QCOMPARE(modal->Messages.front().Buttons, std::vector<std::string>{"OK"});
        QVERIFY(window);
        QCOMPARE(window->PathName, texts::kUntitled);
        QCOMPARE(window->Editor->GetTextLen(), 0);
    }

    void fileThatShrinksIsReadAsItIsNow()
    {
        // Another program cuts the file between the look at its size and the reading: what is
        // taken is the file as it is now, never the old size with the end missing.
        const QString path = dir.filePath("shrinks.txt");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write("abcdef") == 6);
        file.close();
        std::string taken = "nothing";
        LoadWholeFile(path.toStdString(), [&](size_t size, const std::function<void(char*)>& fill) {
            QCOMPARE(::truncate(QFile::encodeName(path).constData(), 3), 0);
            std::string bytes(size, '\0');
            fill(bytes.data());
            taken = bytes;
        });
        QCOMPARE(taken, std::string("abc"));
    }

    void procFileOfUnknownSizeOpens()
    {
        // Says its size is 0 too, but ends soon: it opens with all it holds.
        const std::string path = "/proc/version";
        const std::string bytes = ReadWithStream(path);
        QVERIFY(!bytes.empty());
        TfrmEdit* window = Open(path);
        QCOMPARE(modal->Texts(), std::vector<std::string>{});
        QCOMPARE(window->PathName, path);
        QCOMPARE(window->Editor->GetTextBuf(), CrLf(bytes));
    }
};

QTEST_MAIN(TestLoadLimits)
#include "tst_load_limits.moc"
