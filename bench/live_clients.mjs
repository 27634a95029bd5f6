// The live server under load: CLIENTS clients each polling /api/state as fast as it answers,
// for SECONDS, while the machine keeps real time; prints requests answered, the scans' lateness
// against real time and the server's memory before and after.
// Usage: node live_clients.mjs ADDRESS PID CLIENTS SECONDS
import { readFileSync } from "node:fs";

const [address, pid, clients, seconds] = process.argv.slice(2);
const memory = () => {
  const status = readFileSync(`/proc/${pid}/status`, "utf8");
  const kib = key => Number(new RegExp(`${key}:\\s+(\\d+)`).exec(status)[1]);
  return { rss: kib("VmRSS"), peak: kib("VmHWM") };
};
const state = () => fetch(address + "api/state").then(r => r.json());

await fetch(address + "api/run", {
  method: "POST",
  headers: { "Content-Type": "application/json", Origin: address.replace(/\/$/, "") },
  body: JSON.stringify({ mode: "reset", speed: 1 }),
});
await new Promise(r => setTimeout(r, 1000));
const before = memory();
const start = await state();
const end = Date.now() + Number(seconds) * 1000;
let answered = 0, failed = 0;
const poll = async () => {
  while (Date.now() < end) {
    try {
      await (await fetch(address + "api/state")).text();
      answered++;
    } catch {
      failed++;
    }
  }
};
await Promise.all(Array.from({ length: Number(clients) }, poll));
const last = await state();
const after = memory();
const scans = last.timing.scans - start.timing.scans;
console.log(`  ${clients} clients, ${seconds} s: ${answered} answers (${Math.round(answered / seconds)}/s), ${failed} failed`);
console.log(`  scans in real time: ${scans} (${(scans / seconds).toFixed(1)}/s against ${(1e6 / (last.time_us / Math.max(last.scan, 1))).toFixed(1)}/s)`);
console.log(`  lateness of a scan's start: worst ${last.timing.late_worst_us} us, mean ${last.timing.late_mean_us.toFixed(1)} us (since the reset)`);
console.log(`  server memory: ${(before.rss / 1024).toFixed(1)} MiB before, ${(after.rss / 1024).toFixed(1)} MiB after, peak ${(after.peak / 1024).toFixed(1)} MiB`);
