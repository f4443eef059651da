#pragma once

// Figures of the printed papers: one settlement slip written to a PDF file (the first of the
// process, fonts loaded then, and the best of later ones), and 1000 slips in one PDF.
void runPapersBench();
