// The skeleton of the header, section and segment pages: a hidden, disabled
// child window of the page's own class, one read-only value box per field,
// and the layout fitted to the parent on every resize. Each page adds only
// its own: its labels and texts, and the section page its hex view.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "framework/LayoutObject.h"
#include "framework/win32/Window.h"

class CELF;

namespace Framework {
class CGridLayout;
namespace Win32 {
class CEdit;
}
} // namespace Framework

class CFormPage : public Framework::Win32::CWindow
{
public:
    // Destroys the native window, and the controls with it, before the
    // layout releases their objects.
    ~CFormPage() override;

    // Default processing follows.
    int OnSize(unsigned int sizeType, unsigned int width, unsigned int height) override;

    // Covers the parent's client area and lays out the controls.
    void ArrangeToParent();

protected:
    // Where the layout's bottom edge lies.
    enum class Fit
    {
        // The form gets at least its preferred height below the 10-pixel
        // margin (the layout's bottom edge lies that height below the page's
        // bottom), so a low page cuts rows off rather than squeezing them.
        PreferredHeight,
        // 10 pixels above the page's bottom: the layout stretches to fill.
        Margin,
    };

    // Registers the class once per process, creates the window and binds it,
    // then makes `boxCount` empty value boxes.
    CFormPage(const wchar_t* className, HWND parent, CELF* elf, unsigned boxCount, Fit fit);

    // A grid of two columns and `rows` rows: row r holds labels[r] and box r
    // for every box, each wrapped at a preferred 100 by 20; rows past the
    // boxes stay empty.
    std::shared_ptr<Framework::CGridLayout> CreateForm(const wchar_t* const* labels, uint32_t rows);

    template <size_t N>
    void SetTexts(const std::array<std::wstring, N>& texts)
    {
        for (size_t row = 0; row < N && row < m_values.size(); ++row)
            SetBoxText(row, texts[row]);
    }

    // The record's texts into the boxes; false, and the boxes left as they
    // are, for no record (an index past its table, which the shell never
    // passes).
    template <class Record, size_t N>
    bool ShowTexts(const Record* record, std::array<std::wstring, N> (*texts)(const Record&))
    {
        if (record == nullptr)
            return false;
        SetTexts(texts(*record));
        return true;
    }

    CELF* m_elf;
    Framework::LayoutObjectPtr m_layout;
    std::vector<Framework::Win32::CEdit*> m_values; // owned by their layout items

private:
    void SetBoxText(size_t row, const std::wstring& text);

    const Fit m_fit;
};
