#pragma once
// Unsaved edits kept safe: while a document has edits that are not saved, a journal of them
// lies in the state folder ($XDG_STATE_HOME/tarvik, or ~/.local/state/tarvik), saying what the
// document was opened from and then each edit. The process that writes a journal holds a lock
// on it; a journal that nobody holds was left by a process that ended without saving.
#include "journal/JournalFormat.h"
#include "platform/FileIdentity.h"
#include "platform/Types.h"

#include <memory>
#include <string_view>
#include <vector>

namespace journal {
struct Channel;
}

AnsiString JournalFolder();
// Returns once every edit made so far is on disk (or its journal has failed).
void FlushJournals();

class LeftJournal;

// The journal of one document. Removed when the document is saved or given up.
class DocumentJournal {
public:
    DocumentJournal();
    ~DocumentJournal();
    DocumentJournal(const DocumentJournal&) = delete;
    DocumentJournal& operator=(const DocumentJournal&) = delete;

    // The document now holds the text of this file, as loaded or just written: edits from here
    // on are recorded against it, and the journal of earlier ones is removed.
    void StartFrom(const AnsiString& path, const FileIdentity& identity, std::string_view bytes);
    // position and removed count bytes of the text, line breaks as CR LF.
    void Record(std::int64_t position, std::int64_t removed, std::string_view inserted);
    const journal::Origin& From() const { return origin_; }

    // While a journal left behind is made again, its edits are not recorded a second time.
    void SetReplaying(bool replaying) { replaying_ = replaying; }
    // Goes on writing the journal left behind, whose edits the document now holds. False when
    // that cannot be done: then left is as it was.
    bool TakeOver(LeftJournal& left);

private:
    journal::Origin origin_;
    std::shared_ptr<journal::Channel> channel_;
    bool replaying_ = false;
};

// A journal that a process which is no longer running left behind, locked by this process
// until it is let go.
class LeftJournal {
public:
    enum Kind {
        Recoverable, // its document's file is as it was, or it was Untitled
        FileChanged, // the file it was made from is no longer the same
        FileAway,    // the file it was made from cannot be found
        Damaged,     // the edits cannot be read in full
        Unreadable,  // not a journal, or one from a newer Tarvik
    };
    LeftJournal(AnsiString file, int fd, journal::Contents contents, Kind kind);
    ~LeftJournal();
    LeftJournal(LeftJournal&& other) noexcept;
    LeftJournal& operator=(LeftJournal&&) = delete;

    Kind WhatKind() const { return kind_; }
    bool FromFile() const { return contents_.Head.From.FromFile; }
    // The document's file, when FromFile.
    AnsiString Document() const { return contents_.Head.From.Path; }
    // The journal's own file.
    AnsiString File() const { return file_; }
    const journal::Contents& Contents() const { return contents_; }
    // It keeps a copy of the file its edits were made on.
    bool KeepsFile() const { return contents_.BaseLength != journal::kNoBase; }
    // The text the edits were made on, from that copy; EPlatformError when it cannot be read.
    std::string Base() const;

    // Removes it, once the edits of this process's documents are on disk.
    void Discard();
    // Leaves it where it is, and keeps it from being reported again.
    void SetReported();

private:
    friend class DocumentJournal;
    AnsiString file_;
    int fd_;
    journal::Contents contents_;
    Kind kind_;
};

// The journals left behind, in the order they were made, except those already reported.
std::vector<LeftJournal> FindLeftJournals();
