// Joins the JSON lines of several tonk-load processes (run with TONK_LOAD_SAMPLES=1) that loaded
// one server together into one line of the same form, percentiles taken over every sample.
// Usage: node join_load.js FILE...
'use strict';
const fs = require('fs');

const runs = process.argv.slice(2).map((f) => JSON.parse(fs.readFileSync(f, 'utf8')));
const percentile = (sorted, share) => (sorted.length ? sorted[Math.min(sorted.length - 1, Math.floor(share * sorted.length))] : 0);
const sum = (key) => runs.reduce((n, r) => n + (r[key] || 0), 0);
const byRequest = {};
for (const r of runs) for (const [en, list] of Object.entries(r.samples_ms || {})) (byRequest[en] ||= []).push(...list);
const all = Object.values(byRequest).flat().sort((a, b) => a - b);
const joined = {
  players: sum('players'), connected: sum('connected'), seated: sum('seated'), samples: all.length,
  p50_ms: percentile(all, 0.5), p99_ms: percentile(all, 0.99), max_ms: percentile(all, 1),
  errors: sum('errors'), first_error: runs.map((r) => r.first_error).find((e) => e) || '',
  lost: sum('lost'), first_loss: runs.map((r) => r.first_loss).find((e) => e) || '',
  load_processes: runs.length, by_request: {},
};
for (const [en, list] of Object.entries(byRequest)) {
  list.sort((a, b) => a - b);
  joined.by_request[en] = { samples: list.length, p50_ms: percentile(list, 0.5), p99_ms: percentile(list, 0.99) };
}
console.log(JSON.stringify(joined));
