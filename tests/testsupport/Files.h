#pragma once
// Files on disk as the tests check them.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStringList>
#include <sys/stat.h>
#include <unistd.h>

inline QByteArray Native(const QString& path) { return QFile::encodeName(path); }

// "<missing>" when the file cannot be read.
inline QByteArray ReadFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return "<missing>";
    return file.readAll();
}

inline bool WriteFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// The permission bits, -1 when there is no such entry.
inline int ModeOf(const QString& path)
{
    struct stat info {};
    return ::lstat(Native(path).constData(), &info) == 0 ? int(info.st_mode & 07777) : -1;
}

// Everything in a folder, hidden entries too (a leftover temporary file shows here), by name.
inline QStringList Listing(const QString& folder)
{
    QStringList names = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    names.sort();
    return names;
}

// A file system without fallocate of size bytes, ext2 in an image file, mounted at folder
// (empty, its lost+found removed). Why it could not be made, or "".
inline QString MountExt2(const QString& image, const QString& folder, qint64 size)
{
    QFile file(image);
    if (!file.open(QIODevice::WriteOnly) || !file.resize(size))
        return "cannot make an image file for ext2";
    file.close();
    const QStringList format = {"-q", "-F", "-t", "ext2", "-b", "1024", "-N", "16", "-m", "0", image};
    if (QProcess::execute("mke2fs", format) != 0)
        return "mke2fs cannot make an ext2 image (is e2fsprogs installed?)";
    if (QProcess::execute("mount", {"-o", "loop", image, folder}) != 0)
        return "cannot mount an ext2 image: that needs root and a loop device";
    ::rmdir(QFile::encodeName(folder + "/lost+found").constData());
    return {};
}
