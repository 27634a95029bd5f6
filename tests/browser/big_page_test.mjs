// A program of many rungs, live in Debian's Chromium: the page loads, every rung has its
// drawing, the last one is drawn where it is scrolled to, and a click on the start contact
// in the last rung lights the coil that rung drives. Times are printed, not judged: they
// follow the machine's load.
// Usage: node big_page_test.mjs KORVANE_SIM WORK_DIR RUNGS
import { spawn } from "node:child_process";
import { mkdtempSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { tmpdir } from "node:os";
import puppeteer from "puppeteer-core";

const [sim, work, rungsArg] = process.argv.slice(2);
const rungs = Number(rungsArg);
let failures = 0;
const check = (ok, what) => {
  console.log(`${ok ? "ok" : "FAILED"}: ${what}`);
  if (!ok) failures++;
};

// The seal-in's I/O, then rungs of the shapes programs are made of (contacts in series and
// in parallel, a timer, a one-shot, a counter, a compare, a move), and last a rung that the
// start button drives, so a click at the far end of the page shows.
const program = count => {
  const lines = ["Korvane0.1", "MICRO=Atmel AVR ATmega8 28-PDIP", "CYCLE=10000", "IO LIST",
                 "    Xstart at 4", "    Xstop at 5", "    Ymotor at 15", "END", "PROGRAM"];
  const rung = (...body) => lines.push("RUNG", ...body.map(line => "    " + line), "END");
  for (let i = 0; i < count - 1; i++) {
    const k = Math.floor(i / 4);
    switch (i % 4) {
      case 0: rung("CONTACTS Xstart 0", "CONTACTS Xstop 1", `COIL Ra${k} 0 0 0`); break;
      case 1: rung(`CONTACTS Ra${k} 0`, `CONTACTS Rb${k} 1`, `TON Tb${k} 500000`, `COIL Rb${k} 0 0 0`); break;
      case 2:
        rung("PARALLEL", `    CONTACTS Ra${k} 0`, "    SERIES", `        CONTACTS Rb${k} 0`,
             "        CONTACTS Xstop 1", "    END", "END", "OSR", `CTC Cc${k} 9`);
        break;
      default: rung(`EQU Cc${k} 9`, "PARALLEL", `    COIL Rc${k} 0 0 0`, `    MOVE Vd${k} 5`, "END");
    }
  }
  rung("CONTACTS Xstart 0", "COIL Rfar 0 0 0");
  return lines.join("\n") + "\n";
};
writeFileSync(join(work, "big.ld"), program(rungs));

const server = spawn(sim, ["--serve", "big.ld"], { cwd: work, stdio: ["ignore", "pipe", "inherit"] });
const address = await new Promise((resolve, reject) => {
  let out = "";
  server.stdout.on("data", chunk => {
    out += chunk;
    if (out.includes("\n")) resolve(out.split("\n")[0]);
  });
  server.on("exit", code => reject(new Error(`korvane-sim ended with ${code} before it served`)));
});

// The page's size, as a client that reads it at once receives it.
const bytes = await fetch(address).then(r => r.arrayBuffer()).then(b => b.byteLength);
console.log(`the page: ${bytes} bytes, ${Math.round(bytes / rungs)} per rung`);

const browser = await puppeteer.launch({
  executablePath: "/usr/bin/chromium",
  headless: true,
  protocolTimeout: 1_100_000,
  userDataDir: mkdtempSync(join(tmpdir(), "korvane-chromium-")),
  args: ["--headless", "--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
         "--disable-background-networking", "--disable-component-update", "--disable-sync"],
});
const far = `#rung-${rungs}`;
try {
  const page = await browser.newPage();
  let started = Date.now();
  const errors = [];
  page.on("console", message => { if (message.type() === "error") errors.push(message.text()); });
  page.on("pageerror", error => errors.push(String(error)));
  await page.goto(address, { timeout: 1_000_000, waitUntil: "load" });
  console.log(`loaded in ${Date.now() - started} ms`);
  started = Date.now();
  await page.waitForFunction(() => document.getElementById("live-scan").textContent !== "-", { timeout: 300_000 });
  console.log(`live ${Date.now() - started} ms after the load`);
  const drawn = await page.evaluate(() =>
    [...document.querySelectorAll("figure.rung")].filter(f => f.querySelector("svg.ladder g.el")).length);
  check(drawn === rungs, `every one of the ${rungs} rungs has its drawing (${drawn})`);

  const box = await page.$eval(`${far} svg.ladder`, svg => {
    svg.scrollIntoView();
    const r = svg.getBoundingClientRect();
    return { width: r.width, height: r.height, top: r.top };
  });
  check(box.width > 100 && box.height > 40, `the last rung is drawn where it is scrolled to (${JSON.stringify(box)})`);
  const coil = `${far} g.el.coil[data-name="Rfar"]`;
  const stroke = () => page.$eval(coil, g => getComputedStyle(g.querySelector(".s")).stroke);
  const before = await stroke();
  check(!(await page.$eval(coil, g => g.classList.contains("on"))), "its coil is off before the click");
  started = Date.now();
  await page.click(`${far} g.el.contact[data-name="Xstart"]`);
  const lit = await page.waitForFunction(sel => document.querySelector(sel).classList.contains("on"),
                                         { timeout: 120_000 }, coil).then(() => true, () => false);
  const after = await stroke();
  check(errors.length === 0, `the page loads whole and its scripts run without an error${errors.length ? ": " + errors.join("; ") : ""}`);
  check(lit && after !== before, `a click on the start contact lights it (${before} to ${after}, ${Date.now() - started} ms)`);
} catch (error) {
  check(false, String(error));
} finally {
  await browser.close();
  const code = await new Promise(resolve => {
    server.removeAllListeners("exit");
    server.on("exit", resolve);
    server.kill("SIGINT");
  });
  check(code === 0, `SIGINT ends the server with 0 (${code})`);
}
console.log(failures === 0 ? "all passed" : `${failures} failed`);
process.exit(failures === 0 ? 0 : 1);
