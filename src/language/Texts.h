#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <concepts>
#include <initializer_list>

enum class UiLanguage { English, Chinese };

// The buttons of the message box a text is shown in.
enum class MessageLayout { Ok, YesNo, YesNoCancel };
// What a message box tells, shown by its icon: a question (every Yes/No box), a result, a warning that
// something was refused or left as it was, or an error (something failed).
enum class MessageKind { ByLayout, Information, Question, Warning, Error };

// Every text the two programs show in both languages: messages, questions, progress and status texts,
// captions chosen by the interface language. Each has one row in the table in Texts.cpp, in this order.
// A text takes its values in %1, %2 …, which both languages use, each in its own place.
enum class Text {
    // The message box and the progress window
    MessageCaption,
    ButtonOk,
    ButtonYes,
    ButtonNo,
    ButtonCancel,
    ErrorOccurred,

    // The documents and the library file
    FileNotFound,
    NotALibraryFile,
    KindFolder,
    KindFifo,
    KindSocket,
    KindDevice,
    OpenedReadOnly,
    RestoreLeftover,
    LastEditNotWritten,
    SaveChanges,
    SaveChangesWithoutBackup,
    CloseWithoutLastEdit,
    DocumentsNotSaved,
    LibraryReadOnly,
    ChangesNotWritten,

    // Libraries as files: new, open, convert, optimise, merge
    EncryptedAccessFile,
    ForeignAccessFile,
    ConvertWindowsLibrary,
    Converting,
    NotConverted,
    ConversionStopped,
    ConvertedWithDamage,
    LibraryIsOpenNow,
    BelongsToOpenLibrary,
    NewLibraryIsFolder,
    LibraryInUse,
    OverwriteLibrary,
    NotMadeFromTemplate,
    TurnToNewLibrary,
    FolderNotLibrary,
    NoLibraryOpen,
    CannotOptimizeReadOnly,
    SaveBeforeOptimize,
    Optimized,
    NotOptimized,
    NotReopenedAfterOptimize,
    FileNotExistent,
    NoLibraryForImport,
    ImportingDocuments,
    Optimizing,
    CannotOpenFile,
    ImportStopped,
    MergeFailed,
    CatalogueNotSaved,
    ImportedNotSaved,
    ImportedInAll,
    ImportedInAllWithDamage,

    // The importer
    TargetIsWindowsLibrary,
    SameSourceAndTarget,
    TargetInUse,
    ImportBackupNotWritten,
    ImportSourceUnreadable,
    ImportTargetUnusable,
    ImportFailed,
    ImportedInTotal,
    ImportedInTotalWithDamage,

    // Text files
    OverwriteOrAppend,
    NotExported,
    Exported,
    ImportIntoCurrent,
    NoDocumentForText,
    FileNotRead,
    NoDocumentForDrop,
    FileTooLarge,
    DroppedTextTooLarge,
    DocumentTooLarge,
    FileLineTooLong,
    DroppedTextLineTooLong,
    DocumentLineTooLong,

    // The Search tab: the boxes' greyed words and the list word that compares nothing
    SearchKeywords,
    SearchLanguage,
    SearchClass,
    SearchAll,

    // The catalogue tree
    TooManyLanguages,
    TooManyCategories,
    NoCategoryYet,
    SelectNodeForDocument,
    EmptyName,
    DeleteHighlightedNodes,

    // The editor, find and replace, printing
    DocumentLocked,
    NothingToFind,
    NoMatch,
    SearchComplete,
    NotPrinted,

    // Colours and fonts
    NotSyntaxLibrary,
    ColourFileUnreadable,
    ColourFileLost,
    DefaultColoursLoaded,
    NotWholeNumber,
    FontSize,
    LineSpacing,
    FontNotInstalled,
    FontSample,
    ColourDefault,
    ColourBlack,
    ColourMaroon,
    ColourGreen,
    ColourOlive,
    ColourNavy,
    ColourPurple,
    ColourTeal,
    ColourGray,
    ColourSilver,
    ColourRed,
    ColourLime,
    ColourYellow,
    ColourBlue,
    ColourFuchsia,
    ColourAqua,
    ColourWhite,
    ColourWindowText,
    ColourWindow,
    ColourButtonFace,
    ColourHighlight,
    ColourMenuHighlight,
    ColourMore,
    AllFilesFilter,

    // Options and the login
    ChooseLibraryFile,
    NotMinutes,
    AutoSaveMinutesHint,
    PasswordWithoutLibrary,
    PasswordLibraryReadOnly,
    PasswordWithoutLoginTable,
    PasswordNotStored,
    LoginRecordUnreadable,

    // Quick Find
    QuickFindCaption,
    QuickFindHint,
    QuickFindKeys,
    QuickFindKeyTaken,
    QuickFindNotInTree,

    Count // not a text: the number of texts
};

// One row of the table: the text in each language and the buttons of the box it is shown in (Ok for texts
// that are not shown in a box).
struct TextEntry
{
    Text id;
    const char16_t* english;
    const char16_t* chinese;
    MessageLayout layout;
    // ByLayout: a question for Yes/No boxes, information for the others.
    MessageKind kind = MessageKind::ByLayout;
};

namespace texts {

const TextEntry& entry(Text id);
// The kind of box a text is shown in (never ByLayout).
MessageKind kindOf(Text id);
MessageKind kindOf(MessageLayout layout, MessageKind kind);
QString in(UiLanguage language, Text id);
// Puts values[n - 1] in place of each %n (n from 1 to 99) in one pass: a value that holds "%2" stays as it
// is. A placeholder without a value stays too.
QString fill(const QString& pattern, const QStringList& values);
// The placeholder numbers a pattern uses, ascending, each once.
QList<int> placeholders(const QString& pattern);

} // namespace texts

// A value for a placeholder: words as given (a name, a number, the system's reason), or a text of the
// table, taken in the language of the message it goes into.
class TextArg
{
public:
    TextArg(const QString& words) : words_(words) {}
    TextArg(Text text) : text_(text), isText_(true) {}
    template <std::integral Number> TextArg(Number number) : words_(QString::number(number)) {}

    QString in(UiLanguage language) const { return isText_ ? texts::in(language, text_) : words_; }

private:
    QString words_;
    Text text_ = Text::Count;
    bool isText_ = false;
};

// A text of the table with its values: what a message box, a progress window or a status panel shows.
struct Message
{
    Message(Text text, std::initializer_list<TextArg> values = {}) : id(text), args(values) {}

    QString in(UiLanguage language) const;
    MessageLayout layout() const { return texts::entry(id).layout; }
    MessageKind kind() const { return texts::kindOf(id); }

    Text id;
    QList<TextArg> args;
};
