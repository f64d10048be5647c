// Runs the engine's and the game's unit tests built for wasm (build-web-tests/tests/*.js)
// under node, one program at a time. Tests that cannot run there are skipped by name, each
// with its reason; every other test must pass.
//
//   node unit.mjs BUILD_WEB_TESTS_DIR
import { spawnSync } from 'node:child_process';
import { readdirSync } from 'node:fs';
import { join, resolve } from 'node:path';

// name pattern (gtest filter syntax) -> why it does not run under node in the browser build
const SOCKETS = 'starts a server on a loopback socket (node gives wasm no sockets)';
const VIDEO = 'decodes video with FFmpeg (videos are left out of the browser build)';
const SKIPPED = {
  'Http.StatusCodesDecideSuccess': SOCKETS,
  'Http.SchemeIsCaseInsensitive': SOCKETS,
  'Http.ManyRequestsAllComplete': SOCKETS,
  'Http.RedirectsLeaveOnlyForHttp': SOCKETS,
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
  'PrefsSaveFailure.WriteFailsPartWay': "needs the process's file-size limit (setrlimit, SIGXFSZ)",
};

const dir = process.argv[2];
if (!dir) {
  console.error('usage: unit.mjs BUILD_WEB_TESTS_DIR');
  process.exit(2);
}
const testsDir = resolve(dir, 'tests');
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
  const r = spawnSync('node', ['--no-experimental-fetch', join(testsDir, program), `--gtest_filter=${filter}`, '--gtest_brief=1'],
    { cwd: testsDir, encoding: 'utf8', timeout: 600000, maxBuffer: 64 << 20 });
  return { status: r.status ?? r.signal, out: (r.stdout || '') + (r.stderr || '') };
}
let failed = 0, passed = 0, alone = 0;
for (const p of programs) {
  const r = run(p, filter);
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
