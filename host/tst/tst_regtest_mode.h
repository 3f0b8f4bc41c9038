// The host's regression-test mode: runs whose output is compared with a reference,
// where diagnostic aids may replace ordinary work.
#pragma once

// On when the setting "regtest_mode" is on (ftk-fit --set regtest_mode=on).
bool tst_is_regtest_mode();
