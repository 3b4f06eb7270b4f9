#pragma once

#include "language/TextLines.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <array>

// Font and colours of one of the three views that the settings file keeps (catalogue tree, gutter,
// editor). Colours are signed 32-bit values: 0x00BBGGRR, or a system colour with the top bit set. The
// member defaults are the editor's factory style.
struct ViewStyle
{
    qint32 backColor = 16777215;
    qint32 fontColor = -2147483640;
    int fontSize = 8;
    // The point sizes the font dialogs accept.
    static constexpr int MinFontSize = 1;
    static constexpr int MaxFontSize = 96;
    QString fontName = QStringLiteral("Courier New");
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;

    bool operator==(const ViewStyle&) const = default;
};

// Every value of Codicarta.ini. A default-constructed Settings holds the values the main window has
// before the file is read: what a missing, unreadable or short file leaves in place.
struct Settings
{
    // Indexes into views, in file order.
    static constexpr int TitleViewStyle = 0;
    static constexpr int GutterStyle = 1;
    static constexpr int EditorStyle = 2;
    static constexpr int RecentCount = 9;

    QString language = QStringLiteral("English");
    QString skin = QStringLiteral("WinXP");
    bool readOnly = false;
    bool wordWrap = true;
    int splitterLeft = 220;
    int popWindowTop = 205;
    int popWindowLeft = 666;
    // The library file, absolute or relative to the start folder. Without a file to say otherwise, the
    // default library beside the program.
    QString database = QStringLiteral("codicarta.dat");
    // The syntax choice: "Auto Select" or a syntax name; empty selects nothing.
    QString selectLanguage;
    bool autoOptimize = false;
    bool autoSave = false;
    int saveMinute = 0;
    // The auto-save interval the Options dialog offers, in minutes (0: no automatic save).
    static constexpr int MaxSaveMinutes = 1440;
    // "Drag text to": document 0 current, 1 new; position 0 selection, -1 front, 1 end.
    int document = 0;
    int position = 0;
    // Record number (from 1) of the current document, and the caret's character offset.
    int place = 1;
    int xy = 1;
    bool toolBar = true;
    bool statusBar = true;
    bool titleView = true;
    bool popWindow = false;
    bool lineNumbers = true;
    bool recently = true;
    std::array<ViewStyle, 3> views = {
        ViewStyle{16777215, -2147483640, 8, QStringLiteral("MS Sans Serif")},
        ViewStyle{-2147483633, -2147483640, 8, QStringLiteral("Courier New")},
        ViewStyle{16777215, -2147483640, 8, QStringLiteral("Courier New")},
    };
    // Captions of the File > Recently entries, in menu order.
    std::array<QString, RecentCount> recent = {
        QStringLiteral("&1"), QStringLiteral("&2"), QStringLiteral("&3"), QStringLiteral("&4"), QStringLiteral("&5"),
        QStringLiteral("&6"), QStringLiteral("&7"), QStringLiteral("&8"), QStringLiteral("&9"),
    };

    bool operator==(const Settings&) const = default;
};

// Codicarta.ini: 61 lines in a fixed order, each value found by its line number. Key names are written
// for people to read and are never compared.
namespace settingsfile {

constexpr int LineCount = 61;
// The longest line the file format allows, without its line end; a text value may fill the line after its
// key (89 characters after "Language=").
constexpr int MaxLineLength = 98;

// Line numbers, counted from 1, of the values that readers other than read() look up.
constexpr int LanguageLine = 3;
constexpr int SkinLine = 4;
constexpr int DatabaseLine = 11;
constexpr int SelectLanguageLine = 12;
// The three view blocks of eight lines each, and the nine recent entries.
constexpr int FirstViewLine = 28;
constexpr int ViewBlockLines = 8;
constexpr int FirstRecentLine = 53;

struct ReadResult
{
    textlines::FileStatus status = textlines::FileStatus::Missing;
    Settings settings;
    // Why the file could not be read; empty unless status is Unreadable.
    QString error;
    // How many of the 61 lines the file provided; the values of later lines kept their defaults.
    int linesRead = 0;
};

// Reads the file. Every line present gives its value; the values of lines the file does not have, and
// numbers that cannot be read, keep their defaults. A number is a decimal integer (leading blanks allowed);
// a flag is set by any number but 0. A text value is the rest of its line after the key, as far as the
// line length limit allows, except the database path, which is taken whole.
ReadResult read(const QString& path);

// The 61 lines, each ended by LF, UTF-8 encoded; values are written as they are.
QByteArray serialize(const Settings& settings);
// Replaces the file with serialize(settings); throws sqlite::StoreError when it cannot be written, and the
// file is then unchanged.
void write(const QString& path, const Settings& settings);

// The database path alone, as read() finds it.
QString readDatabasePath(const QString& path);
// The syntax choice alone, as read() finds it.
QString readSyntaxSelection(const QString& path);

} // namespace settingsfile
