/*
 * Keeps the log text as ordered pieces, each a slice of a shared buffer or, without one, a count
 * of unread units, beside a vector of running unit ends. Every edit first calls SplitAt so that a
 * piece boundary lies at its position, then inserts or erases whole pieces and rebuilds the ends
 * from the first changed index. Lookups by position binary-search the ends. Take copies piece
 * handles, not bytes, trimming the first and last piece by units.
 */
#include "morvane/app/LogText.h"

#include <algorithm>
#include <utility>

namespace {

// A copied text grows, by the typing or the short entries after it, up to
// this many bytes before the next gets a piece of its own: the pieces of a
// long log stay few.
constexpr size_t kShortBuffer = 64 * 1024;

bool IsContinuation(unsigned char c)
{
    return (c & 0xC0) == 0x80;
}

// The bytes of UTF-8 text that hold at most `units` code units, never ending
// inside a sequence, and the units they hold.
std::pair<size_t, size_t> CutAtUnits(std::string_view utf8, size_t units)
{
    // The lead byte gives the sequence width, and a four-byte sequence counts two units. For "aé😀"
    // and 3 units, 'a' and 'é' count one each, the emoji would reach 4, so the result is {3 bytes,
    // 2 units}.
    size_t at = 0;
    size_t counted = 0;
    while (at < utf8.size()) {
        const auto lead = static_cast<unsigned char>(utf8[at]);
        const size_t width = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
        const size_t held = lead >= 0xF0 ? 2 : 1;
        if (counted + held > units)
            break;
        counted += held;
        at = std::min(at + width, utf8.size());
    }
    return {at, counted};
}

void AppendUtf8(std::string& out, char32_t c)
{
    // Encodes one code point in one to four bytes chosen by its range; Plain passes at most
    // 0x10FFFF.
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | c >> 6);
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | c >> 12);
        out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | c >> 18);
        out += static_cast<char>(0x80 | (c >> 12 & 0x3F));
        out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

}  // namespace

size_t LogText::UnitsOf(std::string_view utf8)
{
    size_t units = 0;
    for (const char c : utf8) {
        const auto byte = static_cast<unsigned char>(c);
        // Each byte that is not a continuation starts a character and counts one; a lead of 0xF0
        // or above adds a second unit for its surrogate pair, so "😀" counts 2.
        units += static_cast<size_t>(!IsContinuation(byte)) + static_cast<size_t>(byte >= 0xF0);
    }
    return units;
}

size_t LogText::BytesOfUnits(std::string_view utf8, size_t units)
{
    return CutAtUnits(utf8, units).first;
}

std::string LogText::Plain(std::u16string_view shown)
{
    std::string plain;
    plain.reserve(shown.size() + shown.size() / 4);
    for (size_t i = 0; i < shown.size(); ++i) {
        const char16_t c = shown[i];
        switch (c) {
        case u'\r':    // each of these is a block break in the pane
        case 0x2028:   // line separator
        case 0x2029:   // paragraph separator
        case 0xFDD0:   // a frame's start and end
        case 0xFDD1:
            plain += '\n';
            continue;
        case 0x00A0:  // no-break space
            plain += ' ';
            continue;
        default:
            break;
        }
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < shown.size() && shown[i + 1] >= 0xDC00 &&
            shown[i + 1] <= 0xDFFF) {
            // Combines the pair: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, written
            // as four bytes.
            AppendUtf8(plain, 0x10000 + ((char32_t{c} - 0xD800) << 10) + (shown[i + 1] - 0xDC00));
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            AppendUtf8(plain, 0xFFFD);  // a lone surrogate: one unit, as in the pane
        } else {
            AppendUtf8(plain, c);
        }
    }
    return plain;
}

void LogText::Insert(size_t position, std::shared_ptr<const std::string> buffer, size_t from,
                     size_t bytes, size_t units)
{
    if (bytes == 0)
        return;
    // Clamping turns a position past the end into an append, and the split puts a boundary there,
    // so the new piece goes between whole pieces.
    const size_t at = SplitAt(std::min(position, Units()));
    InsertPiece(at, Piece{std::move(buffer), from, bytes, units, false});
}

void LogText::Insert(size_t position, std::string_view text)
{
    if (text.empty())
        return;
    const size_t at = SplitAt(std::min(position, Units()));
    const size_t units = UnitsOf(text);
    // Appending to the preceding piece moves only its end and those after it, so the ends are
    // rebuilt from at - 1.
    if (GrowPieceBefore(at, text, units)) {
        UpdateEnds(at - 1);
        return;
    }
    auto buffer = std::make_shared<std::string>();
    // At least 256 bytes, so that short texts later appended by GrowPieceBefore often fit without
    // reallocating.
    buffer->reserve(std::max(text.size(), size_t{256}));
    buffer->append(text);
    InsertPiece(at, Piece{std::move(buffer), 0, text.size(), units, true});
}

bool LogText::Replace(size_t position, size_t removed, std::string_view added)
{
    // A subtraction, so that a huge removed count cannot wrap position + removed back into range.
    if (position > Units() || removed > Units() - position)
        return false;
    // Both ends become boundaries before anything is erased, so that the pieces from first up to
    // last hold exactly the removed range.
    const size_t first = SplitAt(position);
    const size_t last = SplitAt(position + removed);
    // A position inside a surrogate pair: the pieces keep every pair whole.
    if (StartOf(first) != position || StartOf(last) != position + removed)
        return false;
    ErasePieces(first, last);
    Insert(position, added);
    return true;
}

void LogText::Clear()
{
    m_pieces.clear();
    m_ends.clear();
    m_unread = 0;
}

void LogText::InsertUnread(size_t position, size_t units)
{
    if (units == 0)
        return;
    const size_t at = SplitAt(std::min(position, Units()));
    InsertPiece(at, Piece{nullptr, 0, 0, units, false});
    // The running count lets HasUnread and FirstUnread answer without scanning the pieces.
    m_unread += units;
}

LogText::Unread LogText::FirstUnread(size_t start, size_t end) const
{
    if (m_unread == 0)
        return {};
    // upper_bound finds the first piece whose end exceeds start, the one holding that unit: with
    // ends {5, 9} and start 5 it gives index 1.
    auto index = static_cast<size_t>(std::upper_bound(m_ends.begin(), m_ends.end(), start) -
                                     m_ends.begin());
    for (; index < m_pieces.size() && StartOf(index) < end; ++index) {
        if (!m_pieces[index].buffer)
            return {StartOf(index), m_pieces[index].units};
    }
    return {};
}

void LogText::ErasePieces(size_t first, size_t last)
{
    for (size_t i = first; i < last; ++i) {
        if (!m_pieces[i].buffer)
            m_unread -= m_pieces[i].units;
    }
    m_pieces.erase(m_pieces.begin() + static_cast<std::ptrdiff_t>(first),
                   m_pieces.begin() + static_cast<std::ptrdiff_t>(last));
    m_ends.erase(m_ends.begin() + static_cast<std::ptrdiff_t>(first),
                 m_ends.begin() + static_cast<std::ptrdiff_t>(last));
    UpdateEnds(first);
}

LogText::Part LogText::Take(size_t start, size_t end) const
{
    end = std::min(end, Units());
    start = std::min(start, end);
    Part part;
    auto index = static_cast<size_t>(std::upper_bound(m_ends.begin(), m_ends.end(), start) -
                                     m_ends.begin());
    for (; index < m_pieces.size() && StartOf(index) < end; ++index) {
        Piece piece = m_pieces[index];
        if (!piece.buffer)
            continue;  // the caller fills it in first
        // The copy shares the buffer, which raises its use count, so GrowPieceBefore will not
        // append to it while this part lives.
        piece.owned = false;
        size_t pieceStart = StartOf(index);
        // A first piece beginning before start loses its leading units; CutAtUnits gives the bytes
        // to skip and the units actually skipped.
        if (pieceStart < start) {
            const auto [bytes, units] = CutAtUnits(piece.View(), start - pieceStart);
            piece.from += bytes;
            piece.bytes -= bytes;
            piece.units -= units;
            pieceStart += units;
        }
        if (pieceStart + piece.units > end) {
            const auto [bytes, units] = CutAtUnits(piece.View(), end - pieceStart);
            piece.bytes = bytes;
            piece.units = units;
        }
        // A trim that falls inside a leading surrogate pair leaves no bytes, and such a piece is
        // dropped.
        if (piece.bytes > 0)
            part.push_back(std::move(piece));
    }
    return part;
}

size_t LogText::Bytes(const Part& part)
{
    size_t bytes = 0;
    for (const Piece& piece : part)
        bytes += piece.bytes;
    return bytes;
}

size_t LogText::SplitAt(size_t position)
{
    // At or past the end no split is needed: the boundary is after the last piece.
    if (position >= Units())
        return m_pieces.size();
    const auto index = static_cast<size_t>(
        std::upper_bound(m_ends.begin(), m_ends.end(), position) - m_ends.begin());
    const size_t start = StartOf(index);
    if (start == position)
        return index;
    Piece& head = m_pieces[index];
    if (!head.buffer) {  // unread: only units
        Piece tail{nullptr, 0, 0, head.units - (position - start), false};
        head.units = position - start;
        m_ends[index] = position;
        InsertPiece(index + 1, std::move(tail));
        return index + 1;
    }
    const auto [bytes, units] = CutAtUnits(head.View(), position - start);
    // No bytes means the position falls inside the piece's first surrogate pair, so the returned
    // index starts before the position, which Replace checks.
    if (bytes == 0)
        return index;  // inside the piece's first pair
    // Both halves keep the buffer and the owned flag, but the shared buffer now has a use count of
    // at least two, so neither half grows it.
    Piece tail{head.buffer, head.from + bytes, head.bytes - bytes, head.units - units, head.owned};
    head.bytes = bytes;
    head.units = units;
    m_ends[index] = start + units;
    InsertPiece(index + 1, std::move(tail));
    return index + 1;
}

void LogText::InsertPiece(size_t at, Piece piece)
{
    m_pieces.insert(m_pieces.begin() + static_cast<std::ptrdiff_t>(at), std::move(piece));
    m_ends.insert(m_ends.begin() + static_cast<std::ptrdiff_t>(at), 0);
    UpdateEnds(at);
}

bool LogText::GrowPieceBefore(size_t at, std::string_view text, size_t units)
{
    if (at == 0)
        return false;
    Piece& before = m_pieces[at - 1];
    // Only this text holds the buffer (a Part taken holds it too), and the
    // piece is its end.
    if (!before.owned || before.buffer.use_count() != 1 ||
        before.from + before.bytes != before.buffer->size() ||
        before.buffer->size() + text.size() > kShortBuffer)
        return false;
    // The buffer was made here, not const, and nothing else reads it.
    const_cast<std::string&>(*before.buffer).append(text);
    // The piece again ends its buffer, so the next short text may grow it too, until kShortBuffer
    // is reached.
    before.bytes += text.size();
    before.units += units;
    return true;
}

void LogText::UpdateEnds(size_t from)
{
    // Each end is the previous end plus the piece's units, so one pass in index order sets them
    // all.
    for (size_t i = from; i < m_pieces.size(); ++i)
        m_ends[i] = StartOf(i) + m_pieces[i].units;
}
