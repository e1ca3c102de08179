#pragma once
// The review of a scanned card with uncertain cells: the registered page
// with every uncertain cell outlined (red where the decision stands at a
// mark, orange where at none; the one chosen in the list drawn thicker; a
// small legend says so), and one line per uncertain cell, the field in words
// first ("問 37：はい") and the reader's coordinates after, with a check box
// "マーク" that starts as the reader's guess. 確定 takes the boxes as they
// stand; 保留 sets the card aside (it is then not written). Clicking a cell
// on the page toggles it. A card the card decoding rejects (no age, no
// sex, ...) comes the same way, with the reason above the page and the cells
// of its rejected fields to correct.
//
// The window opens at most as large as the screen's free area: the page
// scrolls and zooms (拡大, 縮小, ページ全体, Ctrl + wheel, Ctrl++ and Ctrl+-),
// the list scrolls, and the buttons always show. Keys: Tab goes to the list
// and on to the buttons; Space toggles the cell chosen in the list; Enter
// is 確定; Escape (or the window's close) asks before the card is set aside.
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
    QPushButton* btnZoomIn = nullptr;
    QPushButton* btnZoomOut = nullptr;
    QPushButton* btnWholePage = nullptr;

    // The examiner's decisions into card.marks: 9 a mark, 0 none.
    void Apply(SourcedCard& card) const;
    // Toggles the decision of the i-th uncertain cell.
    void Toggle(int index);
    // The page's scale: screen pixels per pixel of the scan.
    double Scale() const { return scale_; }

    // Escape and the window's close: asks first, then sets the card aside.
    void reject() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Redraw();
    void Zoom(double factor);
    void WholePage();

    QScrollArea* scroll_ = nullptr;
    std::vector<UncertainCell> cells_;
    PageImage image_;
    double scale_ = 1;
};

}  // namespace sheetrun::forms
