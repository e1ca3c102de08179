#pragma once
// The review of a scanned card with uncertain cells: the registered page
// with every uncertain cell outlined in red (the one chosen in the list
// drawn thicker), and one line per uncertain cell with a check box "マーク"
// that starts as the reader's guess. 確定 takes the boxes as they stand;
// 保留 sets the card aside (it is then not written). Clicking a cell on the
// page toggles it. A card the card decoding rejects (no age, no sex, ...)
// comes the same way, with the reason above the page and the cells of its
// rejected fields to correct.
#include "sheetrun/card_source.h"

#include <QDialog>

class QLabel;
class QScrollArea;
class QTableWidget;
class QPushButton;

namespace sheetrun::forms {

class ReviewDialog : public QDialog {
    Q_OBJECT
public:
    ReviewDialog(int cardCount, const SourcedCard& card, QWidget* parent = nullptr);

    QTableWidget* Cells = nullptr;
    QLabel* Page = nullptr;
    QPushButton* btnConfirm = nullptr;
    QPushButton* btnSetAside = nullptr;

    // The examiner's decisions into card.marks: 9 a mark, 0 none.
    void Apply(SourcedCard& card) const;
    // Toggles the decision of the i-th uncertain cell.
    void Toggle(int index);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Redraw();

    QScrollArea* scroll_ = nullptr;
    std::vector<UncertainCell> cells_;
    PageImage image_;
    double scale_ = 1;
};

}  // namespace sheetrun::forms
