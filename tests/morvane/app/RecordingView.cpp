/*
 * Records each hint a document sends this view, in arrival order, with a text copy of the
 * pointer's payload for the hints whose payload type is known. OnUpdate only appends to `hints`
 * and never removes, so HintNumbers and TextsOf both read that same ordered record. A test reads
 * the record after the updates it caused.
 */
#include "RecordingView.h"

#include <cstdint>

#include "morvane/app/LOG_MSG_DATA.h"
#include "morvane/app/RECV_MSG_DATA.h"
#include "morvane/app/ViewHints.h"
#include "morvane/library/SML_DATA.h"
#include "morvane/library/SxFyText.h"

void RecordingView::OnUpdate(CDocumentView* sender, long hint, const void* pointer)
{
    // The text starts empty, so a hint of any other number is still recorded, with no text; the
    // pointer is only read for the hint numbers listed below.
    Hint recorded{sender, hint, {}};
    switch (hint) {
    case HINT_SHOW_SML:
    case HINT_LOG_TEXT:
        recorded.text = static_cast<const char*>(pointer);
        break;
    case HINT_ADD_SXFY:
        recorded.text = static_cast<const SML_DATA*>(pointer)->name;
        break;
    case HINT_RECV_MSG: {
        const auto* record = static_cast<const RECV_MSG_DATA*>(pointer);
        recorded.text = NumbersToSxFy(record->stream, record->function);
        break;
    }
    case HINT_SEND_MSG: {
        const auto* record = static_cast<const LOG_MSG_DATA*>(pointer);
        recorded.text = record->sxfy + " " + record->name;
        break;
    }
    case HINT_COMM_STATE:
        // For this hint the state code is the pointer's own value, not something it points to, so
        // the value is turned back into a number.
        recorded.text = std::to_string(reinterpret_cast<intptr_t>(pointer));
        break;
    default:
        break;
    }
    hints.push_back(recorded);
}

std::vector<long> RecordingView::HintNumbers() const
{
    std::vector<long> numbers;
    for (const Hint& h : hints)
        numbers.push_back(h.hint);
    return numbers;
}

// Keeps the arrival order; a hint number never received gives an empty vector.
std::vector<std::string> RecordingView::TextsOf(long hint) const
{
    std::vector<std::string> texts;
    for (const Hint& h : hints) {
        if (h.hint == hint)
            texts.push_back(h.text);
    }
    return texts;
}
