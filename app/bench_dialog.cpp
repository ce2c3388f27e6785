#include "app/bench_dialog.h"

#include <iterator>

#include "engine/catalogue.h"
#include "app/info_dialog.h"
#include "engine/measurement_worker.h"
#include "res/resource.h"
#include "app/site.h"
#include "winui/application.h"
#include "app/worker_shutdown.h"

static_assert(IDM_INFO % 16 == 0 && IDM_INFO < 0xF000,
              "system menu commands of our own are multiples of 16 below SC_SIZE");

const winui::MessageEntry BenchDialog::ENTRIES[] = {
    winui::messageEntry<&BenchDialog::onSysCommand>(WM_SYSCOMMAND),
    winui::messageEntry<&BenchDialog::onPaint>(WM_PAINT),
    winui::messageEntry<&BenchDialog::onQueryDragIcon>(WM_QUERYDRAGICON),
};
const winui::MessageMap BenchDialog::MAP = {&Dialog::MAP, ENTRIES, std::size(ENTRIES)};

BenchDialog::BenchDialog(HWND parent, LanguageSource languageSource, WorkerEnvironment& environment)
    : Dialog(IDD_MAIN, parent),
      appIcon(LoadIconA(winui::instanceHandle(), MAKEINTRESOURCEA(IDI_APP))),
      language(languageSource),
      machine(environment) {}

BenchDialog::~BenchDialog() {
    // Normally done already; a worker must never outlive the panel it reads.
    finishWorker();
}

bool BenchDialog::finishWorker() {
    if (!workerStarted) return true;
    if (!stopWorkerServingMessages()) return false;
    workerStarted = false;
    return true;
}

BOOL BenchDialog::onInitDialog() {
    HWND self = hwnd();
    testLabel.attach(self, IDC_TEST_LABEL);
    credit.attach(self, IDC_CREDIT);
    link.attach(self, IDC_LINK);  // the link's set-up still sees the template text
    pauseBox.attach(self, IDC_PAUSE);
    testCombo.attach(self, IDC_TEST_COMBO);
    sizeCombo.attach(self, IDC_SIZE_COMBO);

    fillLists();

    link.setText(linkText());
    link.setTarget(PRODUCT_PAGE);
    credit.setText(creditText(language()));
    setText(std::string(MAIN_TITLE) + MAIN_TITLE_SUFFIX);
    addInfoMenuEntry();
    setIcon(appIcon, true);
    setIcon(appIcon, false);

    panel = {self, sizeCombo.hwnd(), testCombo.hwnd(), testLabel.hwnd(), pauseBox.hwnd()};
    workerStarted = startWorker(*this, machine);

    // The first tab stop, "ESC", takes the focus through the dialog manager,
    // which also makes it the default button for as long as it has the
    // focus: Enter then presses it. Focus set by the system on a TRUE return
    // leaves the hidden OK button the default under Wine.
    send(WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(item(IDCANCEL).hwnd()), TRUE);
    return FALSE;
}

void BenchDialog::fillLists() {
    // By position: both lists carry the sorted style, but the worker reads
    // the catalogue's order back through the indexes.
    for (int i = 0; i < SIZE_COUNT; ++i) sizeCombo.insertString(i, SIZE_CHOICES[i].text);
    sizeCombo.setCurrentSelection(DEFAULT_SIZE_INDEX);
    for (int i = 0; i < TEST_COUNT; ++i) testCombo.insertString(i, TEST_KINDS[i].text);
    testCombo.setCurrentSelection(DEFAULT_TEST_INDEX);
}

void BenchDialog::addInfoMenuEntry() {
    HMENU menu = GetSystemMenu(hwnd(), FALSE);
    if (menu == nullptr) return;
    char text[128] = {};
    if (LoadStringA(winui::instanceHandle(), IDS_INFO_MENU, text, sizeof text) <= 0) return;
    AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenuA(menu, MF_STRING, IDM_INFO, text);
}

void BenchDialog::onOk() {}

void BenchDialog::onCancel() {
    closing = true;
    stopWorker();
    if (openInfo != nullptr) openInfo->endDialog(IDCANCEL);
    Dialog::onCancel();
}

bool BenchDialog::onSysCommand(WPARAM wParam, LPARAM, LRESULT& result) {
    if ((wParam & 0xFFF0) != IDM_INFO) return false;
    result = 0;
    // The information dialog's loop serves this window too, so a second
    // request (other programs can post them in a row) arrives while the
    // first dialog is open: one is enough, and after a Cancel none.
    if (openInfo != nullptr || closing) return true;
    InfoDialog info;
    openInfo = &info;
    info.runModal();
    openInfo = nullptr;
    return true;
}

bool BenchDialog::onPaint(WPARAM, LPARAM, LRESULT& result) {
    if (!isMinimised()) return false;
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(hwnd(), &paint);
    send(WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(dc));
    const RECT client = clientRect();
    const int x = (client.right - client.left - GetSystemMetrics(SM_CXICON) + 1) / 2;
    const int y = (client.bottom - client.top - GetSystemMetrics(SM_CYICON) + 1) / 2;
    drawIcon(dc, x, y, appIcon);
    EndPaint(hwnd(), &paint);
    result = 0;
    return true;
}

LRESULT BenchDialog::onQueryDragIcon(WPARAM, LPARAM) { return reinterpret_cast<LRESULT>(appIcon); }

// Each panel call is one message to a window handle taken before the worker
// started, wrapped on the spot: the bound control objects give their handles
// up as the windows die, which must not race with the worker's reads.
int BenchDialog::sizeIndex() {
    return static_cast<int>(winui::Window(panel.sizeCombo).send(CB_GETCURSEL));
}

int BenchDialog::testIndex() {
    return static_cast<int>(winui::Window(panel.testCombo).send(CB_GETCURSEL));
}

std::string BenchDialog::testText() { return winui::Window(panel.testCombo).text(); }

void BenchDialog::setTestLabel(const std::string& text) {
    winui::Window(panel.testLabel).setText(text);
}

void BenchDialog::setResultText(const std::string& text) {
    // The result line is the one control the dialog binds to no object: it is
    // looked up by its id each time, as the worker's only output.
    winui::Window(panel.dialog).item(IDC_RESULT).setText(text);
}

bool BenchDialog::pauseChecked() { return winui::Window(panel.pause).send(BM_GETCHECK) != 0; }
