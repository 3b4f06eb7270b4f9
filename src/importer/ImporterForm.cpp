/*
 * Runs the window that copies documents from an old database into a library of the current format.
 * FormCreate reads the settings and applies language, skin and target path; the user supplies the
 * source. A click on Import goes through SnButton1Click, which makes sure that the source can be
 * read and that both files exist, and then through import(), which checks the target, locks it,
 * backs it up if asked and only then writes. Both steps resolve typed paths against
 * startDirectory_, so they agree on which files are meant.
 */
#include "importer/ImporterForm.h"

#include "exchange/JetReader.h"
#include "exchange/LibraryFiles.h"
#include "exchange/OldLibraries.h"
#include "language/BusyCursor.h"
#include "language/Mldesignutil.h"
#include "language/Prompts.h"
#include "language/TextLines.h"
#include "settings/Skins.h"
#include "store/DocumentStore.h"
#include "store/LibrarySeeder.h"
#include "store/SafeFile.h"
#include "store/Sqlite.h"

#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QLockFile>
#include <QPushButton>
#include <QStyle>

#include <algorithm>
#include <memory>

namespace importer {

namespace {

// A line is read into a buffer of 200 bytes: values end after its 199th character.
constexpr int kLineLimit = 199;

using safefile::native;

} // namespace

// Values are found by line number alone and no key text is compared, so the order of lines in the
// file matters. A field whose line is absent keeps its default: a file of four lines sets language
// and skin and leaves database alone.
ImporterSettings ImporterSettings::read(const QString& path)
{
    ImporterSettings settings;
    const textlines::FileLines file = textlines::readFile(path);
    const QStringList& lines = file.lines;
    const auto valueOf = [&lines](int line, int keyLength, QString& value) {
        if (lines.size() >= line)
            value = textlines::valueAfter(lines.at(line - 1).left(kLineLimit), keyLength, -1);
    };
    // Lines 1 and 2 are "[Option]" and "[Main]"; lines 5 to 10 hold what the Importer does not use.
    valueOf(3, 9, settings.language);
    valueOf(4, 5, settings.skin);
    valueOf(11, 9, settings.database);
    return settings;
}

QString importBackupPathFor(const QString& target)
{
    // The result must end in a suffix of four characters, because the next line cuts off exactly
    // that many before adding its own.
    const QString backup = DocumentStore::backupPathFor(target);
    return backup.left(backup.size() - 4) + QStringLiteral(".import.bak");
}

// language_ is built from access_, so the class must go on declaring access_ first. The window
// starts with its English texts; translation, style sheet and target path come only with
// FormCreate.
TImporterForm::TImporterForm(const QString& startDirectory, Prompts& prompts, QWidget* parent)
    : QDialog(parent), startDirectory_(startDirectory), prompts_(prompts),
      language_(this, access_, LanguageFont{font().family(), font().pointSize(), 0}), skin_(skins::WinXP)
{
    // The language files address this window by the name the main program's window has too.
    setObjectName(QStringLiteral("MainForm"));
    setWindowTitle(QStringLiteral("Old Version Database Importer"));
    setWindowIcon(QIcon(QStringLiteral(":/icons/default.svg")));
    setWindowFlags(Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);

    const auto make = [this](auto* widget, const char* name) {
        widget->setObjectName(QLatin1String(name));
        return widget;
    };
    SnLabel1 = make(new QLabel(QStringLiteral("Source Database:"), this), "SnLabel1");
    SnEdit1 = make(new QLineEdit(this), "SnEdit1");
    SnButton3 = make(new QPushButton(QStringLiteral("Browse"), this), "SnButton3");
    SnLabel2 = make(new QLabel(QStringLiteral("Target Database:"), this), "SnLabel2");
    SnEdit2 = make(new QLineEdit(this), "SnEdit2");
    SnButton4 = make(new QPushButton(QStringLiteral("Browse"), this), "SnButton4");
    SnCheckBox1 = make(new QCheckBox(QStringLiteral("Auto Backup"), this), "SnCheckBox1");
    SnCheckBox1->setChecked(true);
    SnButton1 = make(new QPushButton(QStringLiteral("Import"), this), "SnButton1");
    SnButton2 = make(new QPushButton(QStringLiteral("Exit"), this), "SnButton2");
    SnButton5 = make(new QPushButton(this), "SnButton5");
    SnButton5->setFixedSize(17, 17);
    SnButton5->hide();
    // Enter imports; the other buttons answer only to a click or the space bar.
    for (QPushButton* button : {SnButton2, SnButton3, SnButton4, SnButton5})
        button->setAutoDefault(false);
    SnButton1->setDefault(true);
    SnLabel1->setBuddy(SnEdit1);
    SnLabel2->setBuddy(SnEdit2);
    SnEdit1->setMinimumWidth(320);

    auto* grid = new QGridLayout(this);
    grid->addWidget(SnLabel1, 0, 0);
    grid->addWidget(SnEdit1, 0, 1);
    grid->addWidget(SnButton3, 0, 2);
    grid->addWidget(SnLabel2, 1, 0);
    grid->addWidget(SnEdit2, 1, 1);
    grid->addWidget(SnButton4, 1, 2);
    auto* buttons = new QHBoxLayout;
    // The platform's gap between push buttons (a skin's style sheet may leave none).
    buttons->setSpacing(
        std::max(6, style()->layoutSpacing(QSizePolicy::PushButton, QSizePolicy::PushButton, Qt::Horizontal)));
    buttons->addWidget(SnCheckBox1);
    buttons->addStretch();
    buttons->addWidget(SnButton1);
    buttons->addWidget(SnButton2);
    grid->addLayout(buttons, 2, 0, 1, 3);
    // SetFixedSize ties the window to the layout's size hint, so it adapts when a translation or
    // skin needs more room, and the user cannot resize it.
    grid->setSizeConstraint(QLayout::SetFixedSize);

    // Handlers that may throw run inside runGuarded, since an exception must not escape into Qt's
    // event loop. Exit only closes the window.
    connect(SnButton1, &QPushButton::clicked, this, [this] { runGuarded(prompts_, [this] { SnButton1Click(); }); });
    connect(SnButton2, &QPushButton::clicked, this, [this] { SnButton2Click(); });
    connect(SnButton3, &QPushButton::clicked, this, [this] { runGuarded(prompts_, [this] { SnButton3Click(); }); });
    connect(SnButton4, &QPushButton::clicked, this, [this] { runGuarded(prompts_, [this] { SnButton4Click(); }); });
    connect(SnButton5, &QPushButton::clicked, this, [this] { runGuarded(prompts_, [this] { SnButton5Click(); }); });
    // A callback instead of a fixed value lets messages follow uiLanguageText_ when FormCreate
    // changes it. It captures this, so it may be called only while the window exists.
    prompts_.setLanguageSource([this] { return uiLanguage(); });
}

UiLanguage TImporterForm::uiLanguage() const
{
    // Only the exact text English gives English; an empty value or english in small letters gives
    // Chinese.
    return uiLanguageText_ == QStringLiteral("English") ? UiLanguage::English : UiLanguage::Chinese;
}

void TImporterForm::FormCreate()
{
    const ImporterSettings settings =
        ImporterSettings::read(QDir(startDirectory_).filePath(QStringLiteral("Codicarta.ini")));
    // Must be set before uiLanguage() is called below, which reads this member.
    uiLanguageText_ = settings.language;
    // Chinese leads to lng/ImporterFormChn.lng; a language that is neither of the two leaves the
    // suffix empty and leads to lng/ImporterForm.lng.
    QString suffix;
    if (settings.language == QStringLiteral("Chinese"))
        suffix = QStringLiteral("Chn");
    else if (settings.language == QStringLiteral("English"))
        suffix = QStringLiteral("Eng");
    language_.SetLanguageFile(
        QDir(startDirectory_).filePath(QStringLiteral("lng/ImporterForm") + suffix + QStringLiteral(".lng")));
    language_.Refresh(this);
    // The file dialog of Browse and the standard buttons speak the language of the messages.
    qtTranslations_.apply(uiLanguage());
    // A result of 0 names no skin to use, so the one set by the constructor stays.
    if (const int number = skins::number(settings.skin); number != 0)
        skin_ = number;
    setStyleSheet(skins::styleSheet(skin_));
    prompts_.setMessageStyleSheet(skins::styleSheet(skin_));
    SnEdit2->setText(settings.database);
}

void TImporterForm::SnButton2Click()
{
    close();
}

void TImporterForm::SnButton3Click()
{
    const QString file = prompts_.getOpenFileName(QStringLiteral("*.*"));
    if (!file.isEmpty())
        SnEdit1->setText(file);
}

void TImporterForm::SnButton4Click()
{
    const QString file = prompts_.getOpenFileName(QStringLiteral("*.*"));
    if (!file.isEmpty())
        SnEdit2->setText(file);
}

void TImporterForm::SnButton5Click()
{
    // This is the program's own folder, not startDirectory_, from which FormCreate loads language
    // files. mkpath also succeeds when the folder already exists.
    const QDir folder(QCoreApplication::applicationDirPath() + QStringLiteral("/lng"));
    if (!QDir().mkpath(folder.path()))
        throw FileError(QStringLiteral("Cannot make the folder %1.").arg(native(folder.path())));
    TGenLangFile(access_).SaveFormLanguage(this, folder.filePath(QStringLiteral("ImporterForm.txt")));
}

void TImporterForm::SnButton1Click()
{
    // A path typed without its folder is one in the start folder; messages show it as typed.
    const QString source = SnEdit1->text();
    const QString target = SnEdit2->text();
    const auto notFound = [this](const QString& path) { prompts_.show(Text::FileNotFound, path); };
    // An empty field resolves to the start folder itself, which is not a file, so it is reported
    // as not found too.
    if (!QFileInfo(QDir(startDirectory_).absoluteFilePath(source)).isFile())
        return notFound(source);
    try { // the source must be a database with the documents table before anything else happens
        BusyCursor busy;
        // Only whether this throws matters: the opened source is dropped, and import() later
        // passes on the path. On an error the busy cursor is gone before the handler shows its
        // message.
        oldlibraries::RowSource::open(QDir(startDirectory_).absoluteFilePath(source), oldlibraries::oldVersionTable(),
                                      oldlibraries::oldVersionColumns());
    } catch (const ModelError& error) {
        prompts_.show(Text::ImportSourceUnreadable, source, error.message());
        return;
    }
    if (!QFileInfo(QDir(startDirectory_).absoluteFilePath(target)).isFile())
        return notFound(target);
    import();
}

// Expects SnButton1Click to have found both files. The database is not opened for writing until
// the lock is held and any wanted backup is made. The unique_ptr gives up the lock on every
// return.
void TImporterForm::import()
{
    const QString source = QDir(startDirectory_).absoluteFilePath(SnEdit1->text());
    const QString target = QDir(startDirectory_).absoluteFilePath(SnEdit2->text());
    if (JetReader::isJetFile(target)) {
        prompts_.show(Text::TargetIsWindowsLibrary, native(target));
        return;
    }
    if (libraryfiles::sameFile(source, target)) {
        prompts_.show(Text::SameSourceAndTarget);
        return;
    }
    const auto inUse = [this, &target](qint64 pid) { prompts_.show(Text::TargetInUse, native(target), pid); };
    // This look reserves nothing, so tryLock below has to decide again.
    if (const qint64 pid = libraryfiles::holderOf(target))
        return inUse(pid);
    if (const QString problem = libraryfiles::problemOf(target); !problem.isEmpty()) {
        prompts_.show(Text::ImportTargetUnusable, native(target), problem);
        return;
    }
    // Codicarta holds this lock while a library is open: holding it here keeps the library closed while it is
    // written to.
    auto lock = std::make_unique<QLockFile>(target + QStringLiteral(".lock"));
    // With 0, a lock is not taken for stale because of its age, however long a library has been
    // open.
    lock->setStaleLockTime(0);
    // A wait of 0 makes tryLock answer at once. It can still fail here if another process took the
    // lock after the check above.
    if (!lock->tryLock(0))
        return inUse(libraryfiles::holderOf(target));
    if (SnCheckBox1->isChecked()) {
        const QString backup = importBackupPathFor(target);
        try {
            // The copy is made under the lock, so Codicarta cannot change the library halfway
            // through. If it fails, the import ends before the target is opened.
            safefile::copyFile(target, backup, safefile::Sync::Yes);
        } catch (const ModelError& error) {
            prompts_.show(Text::ImportBackupNotWritten, native(backup), error.message());
            return;
        }
    }
    oldlibraries::ImportResult result;
    try {
        sqlite::Database db;
        db.open(target, sqlite::Database::Mode::ReadWrite);
        // Cursor and progress display are local to this block, so both are gone before any of the
        // messages below appears, after success and failure alike.
        const auto progress = prompts_.showProgress(Message(Text::ImportingDocuments, {source}));
        BusyCursor busy;
        result = oldlibraries::importOldVersion(
            db, source, [&progress](qint64 done, qint64 total) { return progress->step(done, total); });
        // Closing inside the try block reports an error on closing as a failed import, and the
        // database is closed before the lock is released.
        db.close();
    } catch (const ModelError& error) {
        // Released before the message, so that the library is not kept locked while the message
        // waits for the user.
        lock.reset();
        prompts_.show(Text::ImportFailed, native(target), error.message());
        return;
    }
    lock.reset();
    if (result.stopped) {
        prompts_.show(Text::ImportStopped);
        return;
    }
    // The source is damaged in places: what could not be read is said, not passed over.
    if (result.damaged > 0)
        prompts_.show(Text::ImportedInTotalWithDamage, result.imported, result.damaged);
    else
        prompts_.show(Text::ImportedInTotal, result.imported);
}

} // namespace importer
