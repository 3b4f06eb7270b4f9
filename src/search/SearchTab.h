#pragma once

#include "language/Texts.h"
#include "store/DocumentDataSet.h"

#include <QWidget>
#include <functional>

class Catalogue;
class DocumentGridModel;
class DocumentSession;
class Prompts;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QSplitter;
class QTableView;

// The Search tab of the left pane: a keyword box and language and category boxes that narrow the one
// document data set, and the grid of the titles that pass whatever filter is in force. Choosing a row
// makes its record current, and the editor follows. The tab keeps no state of its own: the filter lives
// in the data set, the choices in the boxes.
//
// With "Content" ticked the keyword is also looked for in the documents' text, within the language and
// category chosen, and the document shown has the keyword's first occurrence selected (Find Next goes on
// to the others).
class SearchTab : public QWidget
{
    Q_OBJECT
public:
    SearchTab(const Catalogue& catalogue, DocumentSession& session, Prompts& prompts, QWidget* parent = nullptr);

    // A tab of the left pane became active: the Search tab (index 1) fills its lists and keeps its texts.
    void suiPageControl1TabActive(int index);
    // The language was picked or typed: the category list becomes that language's, and the boxes filter.
    void ComboBox1Change();
    // The category was picked or typed.
    void ComboBox2Change();
    // The keyword box's text changed: a non-empty text filters by keywords and title.
    void SnEdit1Change();
    // Selects the keyword box's whole text, so that typing replaces it.
    void SnEdit1DblClick();
    // "Content" was ticked or unticked: a keyword in the box filters anew, with or without the texts.
    void SnCheckBox10Click();
    // Search > Find in All Documents: ticks "Content", puts text (its first line; the box's own text when
    // empty) into the keyword box and searches, leaving the box focused.
    void findInAllDocuments(const QString& text);
    // The editor shows the record with this id: under a Content filter, its first occurrence of the
    // keyword is selected through the finder.
    void recordShown(qint64 id);
    void setOccurrenceFinder(std::function<void(const QString& keyword)> finder)
    {
        findOccurrences_ = std::move(finder);
    }
    // The splitter has been dragged by d pixels (negative when the left pane narrowed): the boxes and the
    // grid widen by halves and quarters of d, each rounded towards zero.
    void Splitter1Moved(int d);
    // Watches drags of the handle between the splitter's first widget (the left pane) and the next.
    void followSplitter(QSplitter& splitter);

    // The greyed words of the boxes and the lists' word for "every one" follow the interface language; a box
    // showing that word keeps comparing nothing.
    void setUiLanguage(UiLanguage language);

    // The language of the document the grid shows: its record's syntax column, or empty.
    QString currentLanguage() const;

    QLabel* SnLabel1() const { return SnLabel1_; }
    QLineEdit* SnEdit1() const { return SnEdit1_; }
    QCheckBox* SnCheckBox10() const { return SnCheckBox10_; }
    QComboBox* ComboBox1() const { return ComboBox1_; }
    QComboBox* ComboBox2() const { return ComboBox2_; }
    QLabel* SnLabel2() const { return SnLabel2_; }
    QTableView* suiDBGrid1() const { return suiDBGrid1_; }
    DocumentGridModel& gridModel() const { return *model_; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ApplyLanguageCategoryFilter();
    // A box's text as the filter reads it: the list word for "every one", in either language, reads as "All".
    QString boxValue(const QComboBox* box) const;
    // The items of a list with the first, "All", in the interface language.
    QStringList listItems(QStringList items) const;
    // The keyword, with "Content" ticked: a content filter for a non-empty keyword; false for an empty one.
    bool applyContentFilter();
    void applyFilter(const DocumentDataSet::Filter& filter);
    // A row of the grid became current by a click, a key or the wheel.
    void gridRowChosen(int row);
    // Puts the grid's selection on the data set's current record.
    void showCurrentRecord();
    void placeGrid();

    const Catalogue& catalogue_;
    DocumentSession& session_;
    Prompts& prompts_;
    DocumentGridModel* model_;

    QLabel* SnLabel1_;
    QLineEdit* SnEdit1_;
    QCheckBox* SnCheckBox10_;
    QComboBox* ComboBox1_;
    QComboBox* ComboBox2_;
    QLabel* SnLabel2_;
    QTableView* suiDBGrid1_;

    std::function<void(const QString&)> findOccurrences_;
    QSplitter* splitter_ = nullptr;
    int dragStartWidth_ = -1; // the left pane's width when a drag of the splitter began
    bool syncing_ = false;    // the grid is being put on the data set's record
    QString allWord_;         // the lists' first item, "All" in the interface language
};
