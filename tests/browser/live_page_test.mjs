// The live page in Debian's Chromium, driven as a user drives it: press start and stop with
// the mouse and see the seal-in hold and drop, force and release the motor, two tabs on one
// scan, a reloaded tab in the current state, a timer's count in its box, and the session
// downloaded and replayed by korvane-sim.
// Usage: node live_page_test.mjs KORVANE_SIM EXAMPLES_DIR WORK_DIR
import { spawn, spawnSync } from "node:child_process";
import { copyFileSync, existsSync, mkdtempSync, readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { tmpdir } from "node:os";
import puppeteer from "puppeteer-core";

const [sim, examples, work] = process.argv.slice(2);
let failures = 0;
const check = (ok, what) => {
  console.log(`${ok ? "ok" : "FAILED"}: ${what}`);
  if (!ok) failures++;
};

// Starts `korvane-sim --serve` on a program; resolves to { address, child }.
const serve = (program, extra = []) =>
  new Promise((resolve, reject) => {
    const child = spawn(sim, ["--serve", ...extra, program], { cwd: work, stdio: ["ignore", "pipe", "inherit"] });
    let out = "";
    child.stdout.on("data", chunk => {
      out += chunk;
      const line = out.split("\n")[0];
      if (out.includes("\n")) resolve({ address: line, child });
    });
    child.on("exit", code => reject(new Error(`korvane-sim ended with ${code} before it served`)));
  });

const stop = child =>
  new Promise(resolve => {
    const started = Date.now();
    child.removeAllListeners("exit");
    child.on("exit", (code, signal) => resolve({ code, signal, ms: Date.now() - started }));
    child.kill("SIGINT");
  });

copyFileSync(join(examples, "seal_in.ld"), join(work, "seal_in.ld"));
copyFileSync(join(examples, "blink.ld"), join(work, "blink.ld"));

const browser = await puppeteer.launch({
  executablePath: "/usr/bin/chromium",
  headless: true,
  userDataDir: mkdtempSync(join(tmpdir(), "korvane-chromium-")),
  args: ["--headless", "--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
         "--disable-background-networking", "--disable-component-update", "--disable-sync"],
});

const coilOn = page => page.$eval('g.el.coil[data-name="Ymotor"]', g => g.classList.contains("on"));
const waitCoil = (page, on) =>
  page.waitForFunction(want => document.querySelector('g.el.coil[data-name="Ymotor"]').classList.contains("on") === want,
                       { timeout: 5000 }, on).then(() => true, () => false);
const watched = (page, name) =>
  page.$eval(`#live tr[data-name="${name}"] td.v`, td => Number(td.textContent));

const { address, child } = await serve("seal_in.ld");
try {
  await sealIn();
} catch (error) {
  check(false, String(error));
} finally {
  const ended = await stop(child);
  // A bound only a hang passes; make bench measures how quickly it ends.
  check(ended.code === 0 && ended.ms < 5000, `SIGINT ends the server with 0 (${ended.code}, ${ended.ms} ms)`);
}

async function sealIn() {
  const page = await browser.newPage();
  await page.goto(address);
  await page.waitForFunction(() => document.getElementById("live-scan").textContent !== "-", { timeout: 5000 });
  check(!(await coilOn(page)), "the motor's coil is off at power-up");

  await page.click('g.el.contact[data-name="Xstart"]');
  check(await waitCoil(page, true), "pressing the start contact lights the motor's coil");
  await page.click('g.el.contact[data-name="Xstart"]');
  await page.waitForFunction(() => document.querySelector('#live tr[data-name="Xstart"] td.v').textContent === "0",
                             { timeout: 5000 });
  await new Promise(r => setTimeout(r, 300));
  check(await coilOn(page), "the seal-in holds the motor once start is released");

  await page.click('g.el.contact[data-name="Xstop"]');
  check(await waitCoil(page, false), "pressing the stop contact drops the motor");
  await page.click('g.el.contact[data-name="Xstop"]');
  await page.waitForFunction(() => document.querySelector('#live tr[data-name="Xstop"] td.v').textContent === "0",
                             { timeout: 5000 });
  await new Promise(r => setTimeout(r, 300));
  check(!(await coilOn(page)), "released, stop leaves the motor off");

  await page.click('#live tr[data-name="Ymotor"] button.f1');
  check(await waitCoil(page, true) || (await watched(page, "Ymotor")) === 1, "forcing Ymotor to 1 sets it");
  await page.waitForFunction(() => document.querySelector('#live tr[data-name="Ymotor"]').classList.contains("forced"),
                             { timeout: 5000 });
  check(await page.$eval('g.el.coil[data-name="Ymotor"]', g => g.classList.contains("forced")),
        "the forced coil is marked on the drawing");
  await new Promise(r => setTimeout(r, 300));
  check((await watched(page, "Ymotor")) === 1, "the forced motor stays on against the program");
  await page.click('#live tr[data-name="Ymotor"] button.rel');
  await page.waitForFunction(() => !document.querySelector('#live tr[data-name="Ymotor"]').classList.contains("forced"),
                             { timeout: 5000 });
  await new Promise(r => setTimeout(r, 300));
  check((await watched(page, "Ymotor")) === 1, "released, the motor holds itself on: the forced bit sealed it in");
  await page.click('#target tr[data-name="Xstop"]');
  check(await waitCoil(page, false), "stop drops it");
  await page.click('#target tr[data-name="Xstop"]');

  // Start it again, so that the session ends with the motor on.
  await page.click('g.el.contact[data-name="Xstart"]');
  check(await waitCoil(page, true), "start again lights the motor");
  await page.click('g.el.contact[data-name="Xstart"]');

  await page.click("#live-run");  // pause
  await page.waitForFunction(() => document.getElementById("live-run").textContent === "Run", { timeout: 5000 });
  const second = await browser.newPage();
  await second.goto(address);
  await second.waitForFunction(() => document.getElementById("live-scan").textContent !== "-", { timeout: 5000 });
  const scanOf = p => p.$eval("#live-scan", b => b.textContent);
  await new Promise(r => setTimeout(r, 200));
  check((await scanOf(page)) === (await scanOf(second)), `two tabs show the same scan (${await scanOf(page)})`);
  // A tab in the background paints nothing: the one stepped is brought to the front.
  await page.bringToFront();
  const before = (await page.evaluate(() => fetch("/api/state").then(r => r.json()))).scan;
  await page.click("#live-step");
  await page.waitForFunction(s => document.getElementById("live-scan").textContent === String(Number(s) + 1),
                             { timeout: 5000 }, before);
  await second.bringToFront();
  await second.waitForFunction(s => document.getElementById("live-scan").textContent === s, { timeout: 5000 },
                               await scanOf(page));
  check(true, "a step shows in both tabs");
  await second.reload();
  await second.waitForFunction(s => document.getElementById("live-scan").textContent === s, { timeout: 5000 },
                               await scanOf(page));
  check(await coilOn(second), "a reloaded tab shows the current state: the motor on");

  // Downloaded as a user does, with the page's link, into a folder of its own.
  const downloads = mkdtempSync(join(work, "downloads-"));
  const cdp = await browser.target().createCDPSession();
  await cdp.send("Browser.setDownloadBehavior", { behavior: "allow", downloadPath: downloads });
  await page.$eval('a[href="/api/session.stim"]', a => a.click());
  const saved = join(downloads, "session.stim");
  for (let i = 0; i < 100 && !existsSync(saved); i++) await new Promise(r => setTimeout(r, 100));
  check(existsSync(saved), "the session link downloads session.stim");
  const stim = existsSync(saved) ? readFileSync(saved, "utf8") : "";
  writeFileSync(join(work, "session.stim"), stim);
  const replay = spawnSync(sim, ["seal_in.ld", "session.stim"], { cwd: work, encoding: "utf8" });
  check(replay.status === 0 && /expect .*Ymotor=1/.test(stim),
        "the downloaded session replays with exit 0 and expects the motor on" +
        (replay.status === 0 ? "" : `\n${stim}\n${replay.stderr}`));

  const refused = await page.evaluate(() =>
    fetch("/api/set", { method: "POST", headers: { "Content-Type": "text/plain" }, body: '{"name":"Xstart","value":1}' })
      .then(r => r.status));
  check(refused === 415, `a state change that is not JSON is refused (${refused})`);
}

// A timer's count stands inside its box and moves while it times.
const blink = await serve("blink.ld");
try {
  const page = await browser.newPage();
  await page.goto(blink.address);
  await page.waitForFunction(() => document.getElementById("live-scan").textContent !== "-", { timeout: 5000 });
  await page.click('g.el.contact[data-name="Xstart"]');  // the lamp blinks while it runs
  const counts = await page.waitForFunction(() => {
    const t = document.querySelector("g.el.timer text.val");
    return t && Number(t.textContent) > 0 ? t.textContent : false;
  }, { timeout: 5000 }).then(h => h.jsonValue(), () => null);
  check(counts !== null, `a timer's box shows its count (${counts})`);
  const inside = await page.evaluate(() => {
    const g = document.querySelector("g.el.timer");
    const box = g.querySelector("rect").getBBox(), count = g.querySelector("text.val").getBBox();
    return count.y >= box.y && count.y + count.height <= box.y + box.height + 1;
  });
  check(inside, "the count stands inside the timer's box");
} catch (error) {
  check(false, String(error));
} finally {
  await stop(blink.child);
}

await browser.close();
console.log(failures === 0 ? "all passed" : `${failures} failed`);
process.exit(failures === 0 ? 0 : 1);
