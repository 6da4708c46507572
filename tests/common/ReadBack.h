// Whole-program inspection: opens files in the real main frame and reads back
// what a user would see, through the real controls only (tree view, the
// visible page's labels and text boxes, the symbol list and the hex view).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <windows.h>

class CZentrelFrame;

namespace TestSupport {
class CModalWatcher;
}

namespace Proof {

struct Field
{
    std::wstring label; // "Type:"
    std::wstring value;
};

// One tree item after it was selected.
struct ItemView
{
    int depth = 0;             // 0 for "Header", "Sections", ...
    std::wstring text;         // the item's text
    std::wstring page;         // window class of the visible page, empty for none
    std::vector<Field> fields; // the page's boxes, top to bottom
    bool hasHex = false;       // the page holds a hex view
    uint32_t hexSize = 0;      // bytes the hex view shows
    int firstByte = -1;        // its first and last byte, -1 when empty
    int lastByte = -1;
    std::vector<std::wstring> columns;           // list headers
    std::vector<std::vector<std::wstring>> rows; // list cells (see rowIndices)
    int listRows = 0;                            // the list's item count
    std::vector<int> rowIndices;                 // the list row of each of rows
    std::wstring rowsLine;                       // a table page's line above its list
};

struct Inspection
{
    std::string path;
    bool opened = false;         // a document window is shown
    std::wstring error;          // text of the error box, empty when none
    std::wstring caption;        // the document window's caption
    std::vector<ItemView> items; // every tree item in order, visited or not
    unsigned skippedItems = 0;   // items listed but not selected (see limit)
    double loadSeconds = 0;      // from Load to the "Header" page shown
};

class CInspector
{
public:
    // A shown main frame without a document, and the watcher that records and
    // closes error boxes.
    CInspector();
    ~CInspector();

    // Loads path the way File > Open does and reads back every tree item.
    // With selectLimit non-zero, only the first and last selectLimit items
    // under each group are selected (the rest are listed by text only).
    Inspection Inspect(const std::string& path, unsigned selectLimit = 0);

    // The shown document window, or null.
    HWND FindDocument() const;

private:
    std::unique_ptr<TestSupport::CModalWatcher> m_boxes;
    std::unique_ptr<CZentrelFrame> m_frame;
};

// Ends the process with exit code 3 and "TIMEOUT label" on the standard
// error stream when Disarm does not follow within seconds: a hang must fail
// fast, not stall the whole batch.
void ArmWatchdog(const std::string& label, unsigned seconds);
void DisarmWatchdog();

// Readable one-line form of a text: printable ASCII as it is, backslash,
// tab and everything else as \xHH or \uHHHH.
std::string Escape(const std::wstring& text);

// The plain-text report that the cross-check reads:
//   FILE path / ERROR text / CAPTION text / ITEM depth text / PAGE class /
//   FIELD label<TAB>value / HEX size first last / COLUMNS a<TAB>b.. /
//   ROW a<TAB>b.. / END
std::string Format(const Inspection& inspection);

} // namespace Proof
