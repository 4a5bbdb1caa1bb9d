#pragma once
// Files on disk as the tests check them.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <sys/stat.h>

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
