#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// The log's text as a copy of it reads: UTF-8, each line ending in '\n'. It
// is kept beside the pane, in pieces that never change once made, so that a
// copy of any part of it, megabytes included, is taken at once (the pieces
// are shared, not copied) and stays as it was whatever later happens to the
// log, its going included. Positions and lengths count UTF-16 code units, as
// the pane counts its characters, so that the pane's changes apply here as
// they are reported.
//
// A part may be left unread for a while (the pane's text put back by an
// undo of megabytes, say, which takes seconds to read): it counts its units
// but holds no text until it is filled in, which must happen before a part
// of the text that holds it is taken.
//
// Threads: one thread (the window's) changes and reads it; a Part may be
// read and dropped on any thread, since its pieces never change.
class LogText
{
public:
    // Bytes of a shared buffer, or, without a buffer, units not read yet.
    struct Piece
    {
        std::shared_ptr<const std::string> buffer;
        size_t from = 0;
        size_t bytes = 0;
        size_t units = 0;  // UTF-16 code units of the bytes
        // The text made the buffer of a copy of a short text: it may append
        // to it while nothing else shares it.
        bool owned = false;

        std::string_view View() const { return std::string_view(*buffer).substr(from, bytes); }
    };
    // A part of the text, as shared pieces.
    using Part = std::vector<Piece>;

    size_t Units() const { return m_ends.empty() ? 0 : m_ends.back(); }

    // Inserts bytes of a shared buffer (UTF-8, `units` long) at `position`;
    // a position beyond the end is taken as the end.
    void Insert(size_t position, std::shared_ptr<const std::string> buffer, size_t from,
                size_t bytes, size_t units);
    // Inserts a copy of a short text.
    void Insert(size_t position, std::string_view text);
    // Replaces `removed` units from `position` with `added`. False, and the
    // text unchanged, when that range is not wholly within the text or an
    // end of it falls between the two units of a character.
    bool Replace(size_t position, size_t removed, std::string_view added);
    void Clear();

    // Inserts `units` units not read yet at `position` (clamped).
    void InsertUnread(size_t position, size_t units);
    bool HasUnread() const { return m_unread > 0; }
    // The first unread part that reaches into the units from `start` up to
    // `end`: its position and units; {0, 0} when there is none.
    struct Unread
    {
        size_t position = 0;
        size_t units = 0;
    };
    Unread FirstUnread(size_t start, size_t end) const;

    // The units from `start` up to `end` (clamped to the text); none of
    // them unread.
    Part Take(size_t start, size_t end) const;
    static size_t Bytes(const Part& part);

    // The UTF-16 code units of UTF-8 text (a four-byte sequence counts two).
    static size_t UnitsOf(std::string_view utf8);
    // The bytes of UTF-8 text that hold its first `units` code units; never
    // ends inside a sequence (one that would hold the unit count's end is
    // left out).
    static size_t BytesOfUnits(std::string_view utf8, size_t units);

    // The text a copy gives for text as the pane holds it (UTF-16): UTF-8,
    // with each line or block break as '\n' and a no-break space as a blank,
    // as the pane's own copy has them.
    static std::string Plain(std::u16string_view shown);

private:
    // Makes a piece start at `position` (at most Units()); returns its index.
    size_t SplitAt(size_t position);
    // Inserts a piece at index `at`.
    void InsertPiece(size_t at, Piece piece);
    // Appends a short text to the piece before index `at` when that piece
    // is short, ends its buffer and nothing else shares it; true when it did.
    bool GrowPieceBefore(size_t at, std::string_view text, size_t units);
    // Brings the ends up to date from the piece at index `from` on.
    void UpdateEnds(size_t from);
    size_t StartOf(size_t index) const { return index == 0 ? 0 : m_ends[index - 1]; }

    // Erases the pieces from index `first` up to `last`.
    void ErasePieces(size_t first, size_t last);

    std::vector<Piece> m_pieces;
    std::vector<size_t> m_ends;  // units up to the end of each piece
    size_t m_unread = 0;         // units of the pieces without a buffer
};
