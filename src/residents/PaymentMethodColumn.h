#pragma once

class DataGrid;
class Dataset;
class GridColumn;

// The 付款方式 column of a grid of client_into rows (the register's, the check-in browse's), read
// from `rows`, the grid's dataset: a resident whose method was never set shows 工资代扣, as the
// register's drop-down does, and is exported so.
GridColumn& addPaymentMethodColumn(DataGrid& grid, Dataset* rows);
