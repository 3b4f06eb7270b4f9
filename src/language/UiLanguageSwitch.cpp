/*
 * Lays language files over the program's windows, finding each file by the window's object name
 * and passing it through one shared TMultiLanguages object. Windows come in through
 * registerWindow() or adoptWindow() and are held by guarded pointers, so a destroyed window simply
 * drops out of the next walk. apply() changes the windows that exist and remembers the language,
 * which adoptWindow() then gives to a window made later. The translators' export goes through
 * windows(), which runs the makers first, so windows not opened yet are written too.
 */
#include "language/UiLanguageSwitch.h"

#include "language/IniFile.h"
#include "language/Mldesignutil.h"
#include "language/Multilanguages.h"
#include "language/QtPropertyAccess.h"

#include <QDir>
#include <QEvent>
#include <QLineEdit>
#include <QWidget>
#include <algorithm>

const QStringList UiLanguageSwitch::WindowOrder = {
    QStringLiteral("AboutForm"),  QStringLiteral("FontForm"),        QStringLiteral("LoginForm"),
    QStringLiteral("MainForm"),   QStringLiteral("OptionForm"),      QStringLiteral("ReplaceForm"),
    QStringLiteral("SearchForm"), QStringLiteral("SetPasswordForm"), QStringLiteral("SynColorForm"),
};

UiLanguageSwitch::UiLanguageSwitch(QWidget& mainWindow, Prompts& prompts, const QString& folder)
    : QObject(&mainWindow), mainWindow_(mainWindow), prompts_(prompts), access_(std::make_unique<QtPropertyAccess>()),
      folder_(folder)
{
    const QFont font = mainWindow.font();
    multiLanguages_ =
        std::make_unique<TMultiLanguages>(&mainWindow, *access_, LanguageFont{font.family(), font.pointSize(), 0});
    // Both helpers are handed *access_, which the class declares ahead of them, so it is built
    // before them and destroyed after them.
    genLangFile_ = std::make_unique<TGenLangFile>(*access_);
    registerWindow(&mainWindow);

    // Never shown to users; its double-click writes the files translators start from.
    Edit2_ = new QLineEdit(&mainWindow);
    Edit2_->setObjectName(QStringLiteral("Edit2"));
    Edit2_->hide();
    Edit2_->installEventFilter(this);
}

// Defined here because the header only forward-declares the types held by unique_ptr, and deleting
// them needs the complete types.
UiLanguageSwitch::~UiLanguageSwitch() = default;

void UiLanguageSwitch::registerWindow(QWidget* window)
{
    // Null and repeated windows are ignored, so registering twice does not lay a window twice.
    if (window && !windows_.contains(window))
        windows_ << window;
}

void UiLanguageSwitch::adoptWindow(QWidget* window)
{
    registerWindow(window);
    // Before the first apply() there is no language to lay; the window keeps its texts until
    // apply() reaches it with the others.
    if (window && applied_)
        lay(window, *applied_);
}

void UiLanguageSwitch::registerMaker(std::function<void()> make)
{
    makers_.push_back(std::move(make));
}

QList<QWidget*> UiLanguageSwitch::windows()
{
    // Each call runs every maker again. A maker may add windows, but must not register another
    // maker, as that could move makers_ under this loop.
    for (const std::function<void()>& make : makers_)
        make();
    return madeWindows();
}

QList<QWidget*> UiLanguageSwitch::madeWindows() const
{
    QList<QWidget*> list;
    for (const QPointer<QWidget>& window : windows_) {
        if (window)
            list << window;
    }
    const auto rank = [](const QWidget* w) {
        const qsizetype at = WindowOrder.indexOf(w->objectName());
        // A name outside WindowOrder ranks after the last listed one: MainForm gets 3, an unlisted
        // name 9. The stable sort leaves equal ranks in registration order.
        return at < 0 ? WindowOrder.size() : at;
    };
    std::stable_sort(list.begin(), list.end(), [&](QWidget* a, QWidget* b) { return rank(a) < rank(b); });
    return list;
}

QString UiLanguageSwitch::languageFile(const QString& folder, const QString& window, UiLanguage language)
{
    const QString suffix = language == UiLanguage::Chinese ? QStringLiteral("Chn") : QStringLiteral("Eng");
    // Folder "/app", window "MainForm" and Chinese give "/app/lng/MainFormChn.lng".
    return folder + QStringLiteral("/lng/") + window + suffix + QStringLiteral(".lng");
}

void UiLanguageSwitch::apply(UiLanguage language)
{
    // Without Qt's Chinese file its dialogs stay English; the windows switch all the same.
    qtTranslations_.apply(language);
    applied_ = language;
    // Uses madeWindows(), not windows(), so switching the language does not create windows nobody
    // has opened.
    for (QWidget* window : madeWindows())
        lay(window, language);
}

void UiLanguageSwitch::lay(QWidget* window, UiLanguage language)
{
    // The file must be set before Refresh(), and anew for each window, since multiLanguages_ is
    // shared by all of them.
    multiLanguages_->SetLanguageFile(languageFile(folder_, window->objectName(), language));
    multiLanguages_->Refresh(window);
}

void UiLanguageSwitch::Edit2DblClick()
{
    const QString& folder = folder_;
    const QString chosen = prompts_.getSaveFileName(QStringLiteral("Text files (*.txt);;All files (*)"),
                                                    QStringLiteral("Save the main window's texts"),
                                                    QDir(folder).filePath(QStringLiteral("MainFormEng.txt")));
    // Cancelling the dialog gives an empty name and skips only this file; the templates below are
    // still written.
    if (!chosen.isEmpty())
        genLangFile_->SaveFormLanguage(&mainWindow_, chosen);
    const QDir templates(QDir(folder).filePath(TemplateFolder));
    // mkpath() also makes missing parent folders. The error leaves this method; on a double-click,
    // runGuarded() in eventFilter() receives it.
    if (!templates.exists() && !QDir().mkpath(templates.path()))
        throw IniFile::Error(
            QStringLiteral("Cannot make the folder %1.").arg(QDir::toNativeSeparators(templates.path())));
    for (QWidget* window : windows())
        genLangFile_->SaveFormLanguage(window, templates.filePath(window->objectName() + QStringLiteral("Eng.txt")));
}

bool UiLanguageSwitch::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Edit2_ && event->type() == QEvent::MouseButtonDblClick) {
        runGuarded(prompts_, [this] { Edit2DblClick(); });
        // The double-click ends here and does not reach the edit box.
        return true;
    }
    return QObject::eventFilter(watched, event);
}
