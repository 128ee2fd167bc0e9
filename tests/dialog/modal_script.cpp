/*
 * Steps wait in one first-in, first-out queue: each call of Later adds a step and starts a thread
 * timer of its own, and each timer callback stops its timer and takes the front step. RunModal
 * queues the script before it enters DoModal, so the modal loop's own message dispatch is what
 * runs it. The other helpers read window state for such scripts.
 */
#include "tests/dialog/modal_script.h"

namespace {

std::vector<std::function<void()>> pendingSteps;

void CALLBACK RunPendingStep(HWND, UINT, UINT_PTR timer, DWORD) {
    ::KillTimer(nullptr, timer);
    if (pendingSteps.empty()) return;
    // The step leaves the queue before it runs, because it may call Later or enter a nested modal
    // loop whose timers reach this function again.
    std::function<void()> step = std::move(pendingSteps.front());
    pendingSteps.erase(pendingSteps.begin());
    step();
}

}  // namespace

void Later(std::function<void()> step) {
    pendingSteps.push_back(std::move(step));
    ::SetTimer(nullptr, 0, 0, RunPendingStep);
}

INT_PTR RunModal(CDialog& dialog, std::function<void(HWND)> script) {
    Later([&dialog, script] { script(dialog.m_hWnd); });
    const INT_PTR result = dialog.DoModal();
    pendingSteps.clear();  // a step the dialog's end left unused
    return result;
}

namespace {

struct OwnedSearch {
    HWND owner;
    std::vector<HWND> found;
};

BOOL CALLBACK CollectOwned(HWND window, LPARAM context) {
    auto* search = reinterpret_cast<OwnedSearch*>(context);
    if (::GetWindow(window, GW_OWNER) == search->owner && ::IsWindowVisible(window) && ::IsWindowEnabled(window))
        search->found.push_back(window);
    return TRUE;
}

}  // namespace

std::vector<HWND> OwnedWindows(HWND owner) {
    OwnedSearch search{owner, {}};
    ::EnumThreadWindows(::GetCurrentThreadId(), CollectOwned, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

std::string TextA(HWND window) {
    // One extra character leaves room for the terminator; the resize drops it again, so an empty
    // text goes from size 1 to size 0.
    std::string text(static_cast<std::size_t>(::GetWindowTextLengthA(window)) + 1, '\0');
    text.resize(static_cast<std::size_t>(::GetWindowTextA(window, &text[0], static_cast<int>(text.size()))));
    return text;
}

std::wstring TextW(HWND window) {
    std::wstring text(static_cast<std::size_t>(::GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(::GetWindowTextW(window, &text[0], static_cast<int>(text.size()))));
    return text;
}

std::vector<std::wstring> ChildTextsW(HWND window) {
    std::vector<std::wstring> texts;
    for (HWND child = ::GetWindow(window, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT))
        texts.push_back(TextW(child));
    return texts;
}
