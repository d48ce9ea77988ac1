// The totals and payments panels that the sales screen and the customer
// display draw from the engine's PanelRows: caption on the left, amount on the
// right, the total large and bold. Rebuilt on every refresh. UI thread.
#ifndef ZENTIL_UI_SALES_SALE_PANELS_H_
#define ZENTIL_UI_SALES_SALE_PANELS_H_

#include <QGridLayout>
#include <QStringList>
#include <vector>

#include "sales/sale_screen.h"

namespace zentil {

// Replaces the grid's labels; `scale` enlarges the font for distant readers.
void FillPanel(QGridLayout* grid, const std::vector<PanelRow>& totals,
               const std::vector<PanelRow>& payments, double scale);
// The panel's lines as "caption|amount", in order (for tests).
QStringList PanelLines(const QGridLayout* grid);

}  // namespace zentil

#endif  // ZENTIL_UI_SALES_SALE_PANELS_H_
