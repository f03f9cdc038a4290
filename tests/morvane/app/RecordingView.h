#pragma once

#include <string>
#include <vector>

#include "morvane/app/CDocumentView.h"

// A view that records the hints it receives, with a copy of what the
// pointer carried where the hint says what that is.
class RecordingView : public CDocumentView
{
public:
    struct Hint
    {
        CDocumentView* sender = nullptr;
        long hint = 0;
        std::string text;  // text hints, the sxfy of message records, the state code
    };

    void OnUpdate(CDocumentView* sender, long hint, const void* pointer) override;

    std::vector<long> HintNumbers() const;
    std::vector<std::string> TextsOf(long hint) const;

    std::vector<Hint> hints;
};
