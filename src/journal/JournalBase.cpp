/*
 * Stores a copy of the document's file inside its journal and reads it back. Writing puts the
 * length first and then the bytes, copied by the kernel if possible and through a buffer
 * otherwise; if that fails, the journal is cut back and marked as having no copy. Reading returns
 * the text only when its size and hash match the header.
 */
#include "journal/JournalBase.h"

#include "platform/FileWrite.h"
#include "text/TextDocument.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace journal {

bool CopyBytes(int from, int fd, std::uint64_t length)
{
    // Passed by pointer to the kernel copy, so the read position of from is left alone while that
    // of fd moves on.
    off_t in = 0;
    while (std::uint64_t(in) < length) {
        const ssize_t n = ::copy_file_range(from, &in, fd, nullptr, size_t(length - std::uint64_t(in)), 0);
        if (n < 0 && errno == EINTR)
            continue;
        // Falls back to the buffer only when the kernel refuses this pair of files before the
        // first byte. A later error, or a source that ends too early, makes the copy fail.
        if (n < 0 && in == 0 && (errno == EXDEV || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP))
            break;
        if (n <= 0)
            return false;
    }
    // Pieces of 1 MiB: 2.5 MiB goes as 1, 1 and 0.5. The loop is passed over when the kernel has
    // copied everything.
    std::string buffer(1 << 20, '\0');
    while (std::uint64_t(in) < length) {
        const ssize_t n = ::pread(from, buffer.data(), size_t(std::min<std::uint64_t>(buffer.size(), length - in)), in);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0 || !WriteAll(fd, std::string_view(buffer.data(), size_t(n))))
            return false;
        in += n;
    }
    return true;
}

bool WriteBase(int fd, const std::string& path, const FileIdentity& identity)
{
    // O_NONBLOCK keeps the open from hanging if a pipe now lies at the path; the check below then
    // turns it down as not a regular file.
    const int from = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    struct stat info {};
    const bool same = from >= 0 && ::fstat(from, &info) == 0 && S_ISREG(info.st_mode) && IdentityOf(info) == identity;
    // Remembered so that a half-written copy can be cut off again.
    const off_t start = ::lseek(fd, 0, SEEK_CUR);
    bool written = same && WriteAll(fd, EncodeBaseLength(std::uint64_t(info.st_size))) &&
                   CopyBytes(from, fd, std::uint64_t(info.st_size));
    if (from >= 0)
        ::close(from);
    if (written)
        return true;
    // Reading failed, or writing did: the journal goes on without a copy, if it can.
    const int error = errno;
    // The marker for no copy has to stand where the length would have been, so the file is
    // shortened to start and the offset set back first; otherwise it would follow stray bytes.
    if (start < 0 || ::ftruncate(fd, start) != 0 || ::lseek(fd, start, SEEK_SET) != start) {
        errno = error;
        return false;
    }
    return WriteAll(fd, EncodeBaseLength(kNoBase));
}

std::optional<std::string> ReadBase(int fd, const Contents& contents)
{
    // The length comes from the file, so it is checked against the document limit before memory is
    // reserved for it.
    if (contents.BaseLength == kNoBase || contents.BaseLength > std::uint64_t(text::kMaxDocumentBytes))
        return std::nullopt;
    std::string bytes(size_t(contents.BaseLength), '\0');
    for (size_t got = 0; got < bytes.size();) {
        const ssize_t n = ::pread(fd, bytes.data() + got, bytes.size() - got, off_t(contents.BaseAt + got));
        if (n < 0 && errno == EINTR)
            continue;
        // The journal ended before the promised length, or could not be read.
        if (n <= 0)
            return std::nullopt;
        got += size_t(n);
    }
    // The copy holds the file's raw bytes, while the header describes the text with CR LF breaks.
    // Three bytes, a LF b, become four, and it is the four that must match in size and hash.
    std::string text = text::NormaliseLineBreaks(bytes);
    const journal::Origin& from = contents.Head.From;
    if (text.size() != from.Size || HashBytes(text) != from.BytesHash)
        return std::nullopt;
    return text;
}

} // namespace journal
