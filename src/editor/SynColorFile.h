#pragma once

#include <QByteArray>
#include <QString>

class HighlighterTable;
class Prompts;

// SynColor.ini: the colours and style flags of the highlighters' token classes, fifteen blocks of
// 584 lines written in a fixed order and read back by position (names are never compared).
namespace syncolorfile {

constexpr int LineCount = 584;

// The file's content from the highlighters' current attributes (LF line ends).
QByteArray serialize(const HighlighterTable& table);
// Reads a colour file's text into the highlighters' attributes and shows them. A value that cannot be
// read keeps the attribute's previous value; the Text class of the last block is not read back.
void parse(HighlighterTable& table, const QByteArray& text);

// Writes the file; throws sqlite::StoreError when it cannot (the file is then as it was). A file that
// already holds this content is left untouched.
void SaveSynColor(const HighlighterTable& table, const QString& fileName);
// Reads the file fileName (a name relative to folder, which is how messages name it); a missing one is said
// ("Configuration file ... lost.") and default/SynColor.ini in folder is read instead. Returns false when
// the file exists but cannot be read (it must then not be written over).
bool LoadSynColor(HighlighterTable& table, const QString& folder, const QString& fileName, Prompts& prompts);
// Reads default/SynColor.ini in folder and says so.
void LoadDefaultSynColor(HighlighterTable& table, const QString& folder, Prompts& prompts);

} // namespace syncolorfile
