#pragma once

#include "language/Prompts.h"

// The messages that the editing, find and replace commands show.
namespace editormessages {

// A command that would change the text while the document is locked.
inline void documentLocked(Prompts& prompts)
{
    prompts.ShowBilingualMessage(QStringLiteral("The document has been locked."), QStringLiteral("文档处于只读状态"),
                                 MessageLayout::Ok);
}

// Find or Replace with nothing to find.
inline void nothingToFind(Prompts& prompts)
{
    prompts.ShowBilingualMessage(QStringLiteral("Please input the words that you want to find."),
                                 QStringLiteral("请输入您要搜索的文字"), MessageLayout::Ok);
}

// A search that found nothing; the comma is a full-width one.
inline void noMatch(Prompts& prompts)
{
    prompts.ShowBilingualMessage(QStringLiteral("Sorry\uFF0Cthere is no matching content."),
                                 QStringLiteral("对不起，没有符合条件的内容"), MessageLayout::Ok);
}

// Find Next went past the last match.
inline void searchComplete(Prompts& prompts)
{
    prompts.ShowBilingualMessage(QStringLiteral("Search completely."), QStringLiteral("搜索完毕"), MessageLayout::Ok);
}

} // namespace editormessages
