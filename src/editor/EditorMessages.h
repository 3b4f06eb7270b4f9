#pragma once

#include "language/Prompts.h"

// The messages that the editing, find and replace commands show.
namespace editormessages {

// A command that would change the text while the document is locked.
inline void documentLocked(Prompts& prompts)
{
    prompts.show(Text::DocumentLocked);
}

// Find or Replace with nothing to find.
inline void nothingToFind(Prompts& prompts)
{
    prompts.show(Text::NothingToFind);
}

// A search that found nothing.
inline void noMatch(Prompts& prompts)
{
    prompts.show(Text::NoMatch);
}

// Find Next went past the last match.
inline void searchComplete(Prompts& prompts)
{
    prompts.show(Text::SearchComplete);
}

} // namespace editormessages
