/*
 * Gives the grid and report dataset the linked item query as their row source.
 */
#include "erp/data_source.h"

#include "erp/item_query.h"

namespace guias {

RowSource* DataSource::rowSource() const { return m_dataSet; }

}  // namespace guias
