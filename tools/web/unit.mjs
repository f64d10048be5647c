// Runs the engine's and the game's unit tests built for wasm (build-web-tests/tests/*.js)
// under node, one program at a time. Tests that cannot run there are skipped by name, each
// with its reason; every other test must pass.
//
//   node unit.mjs BUILD_WEB_TESTS_DIR
import { spawnSync } from 'node:child_process';
import { readdirSync, writeFileSync } from 'node:fs';
import { join, resolve } from 'node:path';

// name pattern (gtest filter syntax) -> why it does not run under node in the browser build
const SOCKETS = 'starts a server on a loopback socket (node gives wasm no sockets)';
const VIDEO = "plays video through the browser's <video> element, which node has not (tools/web/test.mjs covers it)";
const SKIPPED = {
  'Http.StatusCodesDecideSuccess': SOCKETS,
  'Http.SchemeIsCaseInsensitive': SOCKETS,
  'Http.ManyRequestsAllComplete': SOCKETS,
  'Http.RedirectsLeaveOnlyForHttp': SOCKETS,
  'Http.AtMostFiveRedirectsAreFollowed': SOCKETS,
  'Http.RedirectsNeverLeaveHttpsForHttp': SOCKETS,
  'Http.DestroyingHttpDoesNotWaitForALookUpThatHangs': "stalls libcurl's name look-up on its thread (the page's fetch has neither)",
  'Http.SlowServerTimesOut': SOCKETS,
  'Http.TricklingServersAndHugeHeadersFailClearly': SOCKETS,
  'Http.ConnectionRefusedIsAnError': SOCKETS,
  'Http.BodiesAreCappedAtTheLimit': SOCKETS,
  'Http.DestroyingHttpAbortsRunningAndQueuedRequests': SOCKETS,
  'Http.RefusedUrlsFinishAtOnceWithoutTheNetwork': SOCKETS,
  'AnalyticsLogFixture.CollectorDownForAWholeRunGetsEveryEventOnceWhenItComesBack': SOCKETS,
  'AnalyticsLogFixture.ARunThatEndsHalfwayThroughABacklogSendsOnlyTheRestNextTime': SOCKETS,
  'AnalyticsLogFixture.UnreadableOutboxLinesAreKeptAsideAndTheRestIsStillSent': SOCKETS,
  'CrossPromotion.*': `${SOCKETS}; its panel plays videos`,
  'VideoTest.*': VIDEO,
  'VideoDecoder.PicturesAlreadyBehindThePlaybackTimeAreSkippedBeforeConversion': VIDEO,
  'PrefsBackgroundSave.AKillDuringSavesLeavesTheOldOrTheNewStore': 'forks and kills processes',
  'PrefsBackgroundSave.TheCallerNeverWritesAndTheNewestValuesWin': 'needs the writer thread (the page writes at once)',
  'PrefsBackgroundSave.ASaveWritesTheValuesOfItsRequestNotLaterEdits': 'needs the writer thread (the page writes at once)',
  'SaveRecord.SavesAreWrittenOffTheCallingThread': 'needs the writer thread (the page writes at once)',
  'Screens.TheApplicationPauseWaitsForThePendingSave': 'needs the writer thread (the page writes at once)',
  'HouseAds.LoadsByFillOnTheSdkThread': 'needs the SDK thread (the page runs its callbacks on the main loop)',
  'UrlOpenerTest.SpawnedOpenerReceivesTheUrlVerbatim': 'starts processes (the page opens a tab instead)',
  'UrlOpenerTest.MissingOpenerFailsWithAWarning': 'starts processes (the page opens a tab instead)',
  'Vibration.DeviceUseWithoutAControllerStillRecords': "opens SDL's game-controller subsystem, which needs a browser (navigator)",
  'NotificationsFixture.TheLibnotifyPresenterOpensLibnotifyOnTheFirstDueReminder': "the desktop's libnotify (the page shows reminders through the Notification API)",
  'PrefsSaveFailure.WriteFailsPartWay': "needs the process's file-size limit (setrlimit, SIGXFSZ)",
  // node's file system for wasm makes a plain file for mkfifo, and the watchdog is a thread
  'SafeFile.ContentReadsTakeOnlyRegularFilesUpToTheCap': 'needs a named pipe between processes (FIFO) and a watchdog thread',
  'SafeFile.AFifoWhereATemplateShouldBeIsRefusedAtOnce': 'needs a named pipe between processes (FIFO) and a watchdog thread',
  'SafeFile.WritesReplaceOrAppendButNeverThroughALink': 'needs a named pipe between processes (FIFO)',
};

const dir = process.argv[2];
if (!dir) {
  console.error('usage: unit.mjs BUILD_WEB_TESTS_DIR');
  process.exit(2);
}
const testsDir = resolve(dir, 'tests');
const TIMEOUT_MS = 20 * 60 * 1000;
const programs = readdirSync(testsDir).filter((f) => /^test_.*\.js$/.test(f)).sort();
if (programs.length === 0) {
  console.error(`unit: no test programs in ${testsDir}`);
  process.exit(1);
}
for (const [name, why] of Object.entries(SKIPPED)) console.log(`skipped ${name}: ${why}`);
const filter = '-' + Object.keys(SKIPPED).join(':');
// As under ctest, every test must pass in a process of its own: a test that fails in its
// program's shared run (one-time warnings already given, say) runs again alone.
function run(program, filter) {
  const r = spawnSync('node', ['--no-experimental-fetch', join(testsDir, program), `--gtest_filter=${filter}`],
    { cwd: testsDir, encoding: 'utf8', timeout: TIMEOUT_MS, maxBuffer: 256 << 20 });
  let out = (r.stdout || '') + (r.stderr || '');
  if (r.error?.code === 'ETIMEDOUT') out += `\nError: ${program} timed out after ${TIMEOUT_MS / 60000} minutes`;
  return { status: r.status ?? r.signal, out };
}
// Tests that skip themselves at run time (no audio device under node, say) are named with
// the message they give.
function selfSkipped(out) {
  const why = new Map();
  const lines = out.split('\n');
  for (let i = 0; i < lines.length; ++i) {
    const m = /^\[  SKIPPED \] ([\w/]+\.[\w/]+) \(/.exec(lines[i]);
    if (!m) continue;
    let reason = '';
    for (let j = i - 1; j >= 0 && !/^\[ RUN      \]/.test(lines[j]); --j) if (/: Skipped$/.test(lines[j])) reason = lines[j + 1] || '';
    why.set(m[1], reason.trim());
  }
  return why;
}
let failed = 0, passed = 0, alone = 0;
for (const p of programs) {
  const r = run(p, filter);
  writeFileSync(join(testsDir, `${p}.log`), r.out);  // the whole output, for a failure's story
  for (const [name, reason] of selfSkipped(r.out)) console.log(`skipped ${name} (by the test): ${reason}`);
  const m = /\[  PASSED  \] (\d+) test/.exec(r.out);
  if (m) passed += Number(m[1]);
  const names = [...r.out.matchAll(/^\[  FAILED  \] ([\w/]+\.[\w/]+)/gm)].map((x) => x[1]);
  const stillFailing = [];
  for (const name of new Set(names)) {
    const again = run(p, name);
    if (again.status === 0) { alone += 1; passed += 1; } else stillFailing.push({ name, out: again.out });
  }
  if (r.status !== 0 && (names.length === 0 || stillFailing.length > 0)) {
    failed += 1;
    const lines = (stillFailing.length ? stillFailing.map((f) => f.out).join('\n') : r.out).split('\n')
      .filter((l) => /\[  FAILED  \]|Failure|Aborted|RuntimeError|Error:/.test(l)).map((l) => l.slice(0, 300)).slice(0, 20);
    console.log(`FAIL ${p} (exit ${r.status})\n  ${lines.join('\n  ')}`);
  } else {
    console.log(`ok ${p}: ${(m ? Number(m[1]) : 0) + names.length} passed${names.length ? ` (${names.length} in a process of their own)` : ''}`);
  }
}
console.log(`unit tests under node: ${programs.length} programs, ${passed} tests passed (${alone} of them alone), ${failed} program(s) failed, ${Object.keys(SKIPPED).length} skip rules`);
process.exit(failed ? 1 : 0);
