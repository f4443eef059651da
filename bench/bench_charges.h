#pragma once

// The monthly charge sheet over 100,000 residents: computed against one plain query reading
// the same residents' columns, and its workbook written against libxlsxwriter writing the same
// cells directly.
void runChargesBench();
