#include "settings/Settings.h"

#include "store/SafeFile.h"

#include <algorithm>
#include <variant>
#include <vector>

namespace settingsfile {

namespace {

// One line of the file: its key (or the whole text of a header line) and the value it carries.
struct Line
{
    enum class Text { Limited, Whole };

    QString key;
    std::variant<std::monostate, QString*, int*, bool*> value;
    Text text = Text::Limited;
};

// The layout of the file, bound to the values of one Settings: reading and writing walk the same table.
std::vector<Line> layout(Settings& s)
{
    std::vector<Line> lines = {
        {QStringLiteral("[Option]"), {}},
        {QStringLiteral("[Main]"), {}},
        {QStringLiteral("Language="), &s.language},
        {QStringLiteral("Skin="), &s.skin},
        {QStringLiteral("ReadOnly="), &s.readOnly},
        {QStringLiteral("WordWrap="), &s.wordWrap},
        {QStringLiteral("SplitterLeft="), &s.splitterLeft},
        {QStringLiteral("PopWindowTop="), &s.popWindowTop},
        {QStringLiteral("PopWindowLeft="), &s.popWindowLeft},
        {QStringLiteral("[Database]"), {}},
        // A longer path cut short would open another file; the writer never shortens it either.
        {QStringLiteral("Database="), &s.database, Line::Text::Whole},
        {QStringLiteral("SelectLanguage="), &s.selectLanguage},
        {QStringLiteral("AutoOptimize="), &s.autoOptimize},
        {QStringLiteral("AutoSave="), &s.autoSave},
        {QStringLiteral("saveMinute="), &s.saveMinute},
        {QStringLiteral("Document="), &s.document},
        {QStringLiteral("Position="), &s.position},
        {QStringLiteral("Place="), &s.place},
        {QStringLiteral("Xy="), &s.xy},
        {QStringLiteral("[Show]"), {}},
        {QStringLiteral("ToolBar="), &s.toolBar},
        {QStringLiteral("StatusBar="), &s.statusBar},
        {QStringLiteral("TitleView="), &s.titleView},
        {QStringLiteral("PopWindow="), &s.popWindow},
        {QStringLiteral("LineNumbers="), &s.lineNumbers},
        {QStringLiteral("Recently="), &s.recently},
        {QStringLiteral("[View]"), {}},
    };
    for (ViewStyle& view : s.views) {
        lines.push_back({QStringLiteral("BackColor="), &view.backColor});
        lines.push_back({QStringLiteral("FontColor="), &view.fontColor});
        lines.push_back({QStringLiteral("FontSize="), &view.fontSize});
        lines.push_back({QStringLiteral("FontName="), &view.fontName});
        lines.push_back({QStringLiteral("Bold="), &view.bold});
        lines.push_back({QStringLiteral("Italic="), &view.italic});
        lines.push_back({QStringLiteral("Underline="), &view.underline});
        lines.push_back({QStringLiteral("StrikeOut="), &view.strikeOut});
    }
    lines.push_back({QStringLiteral("[Recently]"), {}});
    for (int i = 0; i < Settings::RecentCount; ++i)
        lines.push_back({QString::number(i + 1) + u'=', &s.recent[static_cast<size_t>(i)]});
    Q_ASSERT(lines.size() == LineCount);
    return lines;
}

// The decimal integer after the key, blanks around it allowed. Returns false, leaving number as it was,
// when the text holds no such number or it does not fit 32 bits.
bool parseNumber(const QString& text, int& number)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    if (ok)
        number = value;
    return ok;
}

void readLine(const Line& line, const QString& text)
{
    const int keyLength = static_cast<int>(line.key.size());
    if (auto* value = std::get_if<QString*>(&line.value)) {
        const int limit = line.text == Line::Text::Whole ? -1 : MaxLineLength - keyLength;
        **value = textlines::valueAfter(text, keyLength, limit);
    } else if (auto* number = std::get_if<int*>(&line.value)) {
        parseNumber(textlines::valueAfter(text, keyLength, -1), **number);
    } else if (auto* flag = std::get_if<bool*>(&line.value)) {
        int read = 0;
        if (parseNumber(textlines::valueAfter(text, keyLength, -1), read))
            **flag = read != 0;
    }
}

QString lineText(const Line& line)
{
    if (auto* value = std::get_if<QString*>(&line.value))
        return line.key + **value;
    if (auto* number = std::get_if<int*>(&line.value))
        return line.key + QString::number(**number);
    if (auto* flag = std::get_if<bool*>(&line.value))
        return line.key + (**flag ? u'1' : u'0');
    return line.key;
}

} // namespace

ReadResult read(const QString& path)
{
    ReadResult result;
    const textlines::FileLines file = textlines::readFile(path);
    result.status = file.status;
    result.error = file.error;
    if (file.status != textlines::FileStatus::Read)
        return result;
    const std::vector<Line> lines = layout(result.settings);
    result.linesRead = static_cast<int>(qMin(file.lines.size(), qsizetype(LineCount)));
    for (int i = 0; i < result.linesRead; ++i)
        readLine(lines[static_cast<size_t>(i)], file.lines.at(i));
    // Values typed into the file by hand are held to what the dialogs offer: a huge interval would overflow
    // the timer (or make it refuse to run), a huge font makes the views unusable.
    Settings& s = result.settings;
    s.saveMinute = std::clamp(s.saveMinute, 0, Settings::MaxSaveMinutes);
    for (ViewStyle& view : s.views)
        view.fontSize = std::clamp(view.fontSize, ViewStyle::MinFontSize, ViewStyle::MaxFontSize);
    return result;
}

QByteArray serialize(const Settings& settings)
{
    Settings copy = settings;
    QString text;
    for (const Line& line : layout(copy)) {
        text += lineText(line);
        text += u'\n';
    }
    return text.toUtf8();
}

void write(const QString& path, const Settings& settings)
{
    safefile::writeFile(path, serialize(settings));
}

QString readDatabasePath(const QString& path)
{
    return read(path).settings.database;
}

QString readSyntaxSelection(const QString& path)
{
    return read(path).settings.selectLanguage;
}

} // namespace settingsfile
