#pragma once

#include "store/DocumentDataSet.h"

#include <QWidget>

class Catalogue;
class DocumentGridModel;
class DocumentSession;
class Prompts;
class QComboBox;
class QLabel;
class QLineEdit;
class QSplitter;
class QTableView;

// The Search tab of the left pane: a keyword box and language and category boxes that narrow the one
// document data set, and the grid of the titles that pass whatever filter is in force. Choosing a row
// makes its record current, and the editor follows. The tab keeps no state of its own: the filter lives
// in the data set, the choices in the boxes.
class SearchTab : public QWidget
{
    Q_OBJECT
public:
    // The grid's title column and its place, before any drag of the splitter.
    static constexpr int TitleColumnWidth = 185;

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
    // The splitter has been dragged by d pixels (negative when the left pane narrowed): the boxes and the
    // grid widen by halves and quarters of d, each rounded towards zero.
    void Splitter1Moved(int d);
    // Watches drags of the handle between the splitter's first widget (the left pane) and the next.
    void followSplitter(QSplitter& splitter);

    // The language of the document the grid shows: its record's syntax column, or empty.
    QString currentLanguage() const;

    QLabel* SnLabel1() const { return SnLabel1_; }
    QLineEdit* SnEdit1() const { return SnEdit1_; }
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
    QComboBox* ComboBox1_;
    QComboBox* ComboBox2_;
    QLabel* SnLabel2_;
    QTableView* suiDBGrid1_;

    QSplitter* splitter_ = nullptr;
    int dragStartWidth_ = -1; // the left pane's width when a drag of the splitter began
    bool syncing_ = false;    // the grid is being put on the data set's record
};
