'use strict';
// The console's page: every rule and every check is the server's; the page shows them.

const $ = (id) => document.getElementById(id);
let T = {};             // the texts in the page's language
let session = null;     // {user, role, csrf}
const screens = new Map();  // name -> the server's view of a screen
const rows = new Map();     // name -> its table row
const chosen = new Set();   // names of the selected screens
let list = null;            // the list being edited, as the API gives it
let current = -1;           // the program shown in the fields; -1 the power-on program
let problems = new Map();   // program index -> what the server refused
let socket = null;

const COLOURS = ['yellow', 'green', 'red', 'mixed'];
const MODES = ['left', 'downMode', 'upMode', 'direct', 'flash'];

async function api(method, path, body, type) {
  const headers = {};
  if (session) headers['X-CSRF-Token'] = session.csrf;
  let data = body;
  if (body !== undefined && type === undefined) {
    headers['Content-Type'] = 'application/json';
    data = JSON.stringify(body);
  } else if (type) {
    headers['Content-Type'] = type;
  }
  const reply = await fetch(path, {method, headers, body: data, credentials: 'same-origin'});
  const kind = reply.headers.get('Content-Type') || '';
  // A picture keeps the reply's headers: what an entry's frames are is said there.
  const value = kind.startsWith('application/json') ? await reply.json()
    : Object.assign(await reply.blob(), {headers: reply.headers});
  if (!reply.ok) throw Object.assign(new Error(value.error || reply.status), {status: reply.status, value});
  return value;
}

function option(select, value, text) {
  const o = document.createElement('option');
  o.value = value;
  o.textContent = text;
  select.append(o);
  return o;
}

async function loadTexts() {
  const answer = await api('GET', '/api/texts');
  T = answer.texts;
  document.documentElement.lang = answer.lang;
  document.title = T.title;
  for (const e of document.querySelectorAll('[data-t]')) e.textContent = T[e.dataset.t];
  COLOURS.forEach((c, i) => option($('colour'), i, T[c]).className = 'c' + i);
  MODES.forEach((m, i) => option($('mode'), i, T[m]));
  for (let i = 0; i <= 9; ++i) option($('speed'), i, String(i));
  for (let i = 0; i <= 24; ++i) option($('delay'), i, String(i));
  option($('delay'), 25, T.still);
  $('message-for').placeholder = T.forHint;
  $('entry').setAttribute('aria-label', T.entry);
}

// ---- screens

function stateOf(s) {
  if (!s.reported) return ['', ''];
  return s.online ? [T.online, 'online'] : [T.offline, 'offline'];
}

function listOf(s) {
  if (!s.published && !s.digest) return [T.noList, ''];
  const name = s.list ? ' ' + s.list.name + ' (' + T.by + ' ' + s.list.by + ')' : '';
  if (s.holds) return [T.holds + name, 'holds'];
  if (s.published && s.online) return [T.pending, 'pending'];
  return [T.differs + ' ' + (s.digest || '').slice(0, 12), ''];
}

function resultOf(s) {
  if (!s.command) return '';
  return [s.command, s.result, s.message, s.reason].filter(Boolean).join(' ');
}

// An ISO time in UTC as the page shows it: "2027-01-20 08:00:00".
function shownTime(time) {
  return (time || '').replace('T', ' ').replace('Z', '');
}

function fill(row, s) {
  const [state, stateClass] = stateOf(s);
  const [held, heldClass] = listOf(s);
  const cells = row.cells;
  cells[2].textContent = state;
  cells[2].className = stateClass;
  cells[3].textContent = held;
  cells[3].className = heldClass;
  cells[4].textContent = resultOf(s);
  cells[5].textContent = shownTime(s.time || s.seen);
  cells[6].textContent = s.clockRefused ? T.clockRefused : shownTime(s.clock);
}

function newRow(s) {
  const row = document.createElement('tr');
  row.dataset.name = s.name;
  row.dataset.site = s.site;
  const box = document.createElement('input');
  box.type = 'checkbox';
  box.setAttribute('aria-label', s.name);
  box.checked = chosen.has(s.name);
  box.addEventListener('change', () => { box.checked ? chosen.add(s.name) : chosen.delete(s.name); counted(); });
  const first = row.insertCell();
  first.append(box);
  row.insertCell().textContent = s.name;
  for (let i = 0; i < 5; ++i) row.insertCell();
  fill(row, s);
  return row;
}

function siteRow(site) {
  const row = document.createElement('tr');
  row.className = 'site';
  row.dataset.site = site;
  const cell = document.createElement('th');
  cell.colSpan = 6;
  const button = document.createElement('button');
  button.type = 'button';
  button.textContent = T.selectSite + ': ' + site;
  button.addEventListener('click', () => select((s) => s.site === site));
  cell.append(button);
  row.append(cell);
  return row;
}

function renderScreens() {
  const body = $('screens').tBodies[0];
  const part = document.createDocumentFragment();
  rows.clear();
  let site = null;
  const sites = [];
  for (const s of [...screens.values()].sort((a, b) => a.name.localeCompare(b.name))) {
    if (s.site !== site) {
      site = s.site;
      sites.push(site);
      part.append(siteRow(site));
    }
    const row = newRow(s);
    rows.set(s.name, row);
    part.append(row);
  }
  body.replaceChildren(part);
  const filter = $('site-filter');
  const was = filter.value;
  filter.replaceChildren();
  option(filter, '', T.allSites);
  for (const s of sites) option(filter, s, s);
  filter.value = sites.includes(was) ? was : '';
  applyFilter();
}

function updateScreen(s) {
  const known = screens.has(s.name);
  screens.set(s.name, s);
  if (!known) return renderScreens();
  fill(rows.get(s.name), s);
}

function visible(s) {
  const text = $('filter').value.trim().toLowerCase();
  const site = $('site-filter').value;
  return (!site || s.site === site) && (!text || s.name.toLowerCase().includes(text));
}

function applyFilter() {
  const sitesShown = new Set();
  for (const [name, row] of rows) {
    const shown = visible(screens.get(name));
    row.hidden = !shown;
    if (shown) sitesShown.add(row.dataset.site);
  }
  for (const row of $('screens').tBodies[0].querySelectorAll('tr.site'))
    row.hidden = !sitesShown.has(row.dataset.site);
  counted();
}

function select(test) {
  for (const s of screens.values()) {
    if (!visible(s)) continue;
    if (test(s)) chosen.add(s.name); else chosen.delete(s.name);
    rows.get(s.name).cells[0].firstChild.checked = chosen.has(s.name);
  }
  counted();
}

function counted() {
  $('selected-count').textContent = chosen.size + ' ' + T.selected;
}

async function loadScreens() {
  const answer = await api('GET', '/api/screens');
  showBroker(answer.broker);
  screens.clear();
  for (const s of answer.screens) screens.set(s.name, s);
  renderScreens();
}

function showBroker(up, text) {
  $('broker').textContent = text || (up ? T.brokerUp : T.brokerDown);
  $('broker').className = up ? '' : 'down';
}

function watch() {
  const scheme = location.protocol === 'https:' ? 'wss://' : 'ws://';
  socket = new WebSocket(scheme + location.host + '/api/events');
  socket.onopen = () => loadScreens().catch(() => {});
  socket.onmessage = (event) => {
    const e = JSON.parse(event.data);
    if (e.type === 'screen') updateScreen(e.screen);
    else if (e.type === 'broker') showBroker(e.connected);
    else if (e.type === 'record') loadRecord();
  };
  // Closed with its session (logged out elsewhere, idle too long, the account changed): the
  // login again. The console itself gone (restarted, say): said so, and the socket opened
  // again, which reloads the screens.
  socket.onclose = async () => {
    if (!session) return;
    try {
      await api('GET', '/api/session');
    } catch (e) {
      if (e.status === 401) {
        session = null;
        location.reload();
        return;
      }
    }
    showBroker(false, T.serverDown);
    setTimeout(watch, 1000);
  };
}

// ---- the list editor

function emptyProgram() {
  return {text: '', colours: [], mode: 0, speed: 0, delay: 0, date: false};
}

function program() {
  return current < 0 ? list.powerOn : list.programs[current];
}

function chars(text) {
  return Array.from(text);
}

function lineOf(p, number) {
  return String(number).padStart(3, '0') + ':' + (p.text || '').slice(0, 40);
}

function renderPrograms() {
  const box = $('programs');
  box.replaceChildren();
  if (list.powerOn) option(box, -1, T.powerOn + ' ' + lineOf(list.powerOn, 224));
  list.programs.forEach((p, i) => {
    const o = option(box, i, lineOf(p, i + 1));
    if (problems.has(i)) o.className = 'error';
  });
  box.value = String(current);
  // A viewer's page has neither field.
  if ($('list-name')) $('list-name').value = list.name || '';
  if ($('list-width')) $('list-width').value = Math.round(list.width / 16);
}

function showProgram() {
  const p = program();
  const on = !!p;
  for (const id of ['text', 'colour', 'paint', 'mode', 'speed', 'delay', 'date']) $(id).disabled = !on || !canChange();
  if (!on) {
    $('text').value = '';
    $('text-colours').replaceChildren();
    $('preview').removeAttribute('src');
    return;
  }
  $('text').value = p.text;
  $('mode').value = p.mode;
  $('speed').value = p.speed;
  $('delay').value = p.delay;
  $('date').checked = p.date;
  paintMirror();
  check();
}

// The text again with each character in its colour, under the field.
function paintMirror() {
  const p = program();
  const spans = chars(p.text).map((c, i) => {
    const span = document.createElement('span');
    span.className = 'c' + (p.colours[i] || 0);
    span.textContent = c;
    return span;
  });
  $('text-colours').replaceChildren(...spans);
}

let checkTimer = null;
function check() {
  clearTimeout(checkTimer);
  checkTimer = setTimeout(async () => {
    const p = program();
    if (!p) return;
    const index = current;
    const text = p.text;
    const answer = await api('POST', '/api/check', {text});
    // An answer for a text since changed, or for another program, is not shown.
    if (program() !== p || p.text !== text) return;
    const field = $('text');
    field.setAttribute('aria-invalid', answer.ok ? 'false' : 'true');
    $('text-check').textContent = answer.ok ? answer.bytes + ' / ' + answer.limit + ' ' + T.bytes : answer.error;
    $('text-check').className = answer.ok ? '' : 'error';
    if (answer.ok) problems.delete(index); else problems.set(index, answer.error);
    if (answer.ok) preview();
    sendable();
  }, 150);
}

let previewUrl = null;
async function preview() {
  const p = program();
  if (!p) return;
  try {
    const png = await api('POST', '/api/preview', {program: p, width: list.width});
    if (previewUrl) URL.revokeObjectURL(previewUrl);
    previewUrl = URL.createObjectURL(png);
    $('preview').src = previewUrl;
    await animate(p);
  } catch (e) {
    $('text-check').textContent = e.message;
  }
}

// The entry in motion: the frames the server drew, one below the other, shown in turn.
let animation = {timer: null, run: 0};
async function animate(p) {
  const run = ++animation.run;
  const strip = await api('POST', '/api/preview', {program: p, width: list.width, animate: true});
  const frames = Number(strip.headers.get('X-Frames'));
  const image = await createImageBitmap(strip);
  if (run !== animation.run) return;  // a newer one is on its way
  clearInterval(animation.timer);
  const canvas = $('entry');
  const height = image.height / frames;
  canvas.width = image.width;
  canvas.height = height;
  canvas.dataset.frames = frames;
  const context = canvas.getContext('2d');
  let frame = 0;
  const draw = () => {
    context.drawImage(image, 0, frame * height, image.width, height, 0, 0, image.width, height);
    frame = (frame + 1) % frames;
  };
  draw();
  animation.timer = setInterval(draw, Number(strip.headers.get('X-Frame-Interval')));
}

function edited() {
  const p = program();
  const before = p.text;
  const after = $('text').value;
  const old = chars(before), now = chars(after);
  // Characters typed take the colour of the one before them; the rest keep theirs.
  let start = 0;
  while (start < old.length && start < now.length && old[start] === now[start]) ++start;
  let tail = 0;
  while (tail < old.length - start && tail < now.length - start &&
         old[old.length - 1 - tail] === now[now.length - 1 - tail]) ++tail;
  const inherit = p.colours[start - 1] ?? p.colours[start] ?? Number($('colour').value);
  const added = Array(now.length - start - tail).fill(inherit);
  p.colours = p.colours.slice(0, start).concat(added, p.colours.slice(old.length - tail));
  p.text = after;
  refreshLine();
  paintMirror();
  check();
}

function refreshLine() {
  const box = $('programs');
  const o = [...box.options].find((x) => Number(x.value) === current);
  if (o) o.textContent = current < 0 ? T.powerOn + ' ' + lineOf(program(), 224) : lineOf(program(), current + 1);
}

function paint() {
  const p = program();
  const field = $('text');
  // The field counts UTF-16 units; colours go by characters.
  const from = chars(field.value.slice(0, field.selectionStart)).length;
  const to = chars(field.value.slice(0, field.selectionEnd)).length;
  const colour = Number($('colour').value);
  for (let i = from; i < to; ++i) p.colours[i] = colour;
  paintMirror();
  preview();
  field.focus();
}

function attribute(id, key, convert) {
  $(id).addEventListener('change', () => {
    program()[key] = convert($(id));
    preview();
  });
}

function openList(value) {
  list = value;
  current = list.programs.length ? 0 : (list.powerOn ? -1 : 0);
  problems = new Map();
  renderPrograms();
  showProgram();
  $('download-list').href = list.name ? '/api/lists/' + encodeURIComponent(list.name) + '/file' : '#';
  sendable();
}

function newList() {
  openList({name: '', screen: 0, width: 128, powerOn: null, programs: [emptyProgram()]});
}

async function loadLibrary(select) {
  const names = await api('GET', '/api/lists');
  const box = $('library');
  box.replaceChildren();
  for (const l of names) option(box, l.name, l.name);
  if (select) box.value = select;
}

async function openFromLibrary() {
  const name = $('library').value;
  if (!name) return;
  openList(await api('GET', '/api/lists/' + encodeURIComponent(name)));
}

function listState(text, bad) {
  $('list-state').textContent = text;
  $('list-state').className = bad ? 'error' : '';
}

async function saveList() {
  const name = $('list-name').value.trim();
  list.width = Math.max(1, Number($('list-width').value)) * 16;
  try {
    await api('PUT', '/api/lists/' + encodeURIComponent(name), list);
    list.name = name;
    problems = new Map();
    await loadLibrary(name);
    $('download-list').href = '/api/lists/' + encodeURIComponent(name) + '/file';
    listState(T.saved + ': ' + name);
    renderPrograms();
    return true;
  } catch (e) {
    problems = new Map();
    for (const p of (e.value && e.value.problems) || []) problems.set(p.program === 224 ? -1 : p.program - 1, p.error);
    listState(e.message + ' ' + [...problems.values()].join(' '), true);
    renderPrograms();
    return false;
  } finally {
    sendable();
  }
}

async function fileInto(input, path, type) {
  const file = input.files[0];
  if (!file) return;
  const name = $('list-name').value.trim() || file.name.replace(/\.[^.]*$/, '');
  try {
    await api(input.id === 'upload-list' ? 'PUT' : 'POST', '/api/lists/' + encodeURIComponent(name) + path, file, type);
    await loadLibrary(name);
    openList(await api('GET', '/api/lists/' + encodeURIComponent(name)));
    listState(T.saved + ': ' + name);
  } catch (e) {
    listState(e.message, true);
  }
  input.value = '';
}

function move(step) {
  const to = current + step;
  if (current < 0 || to < 0 || to >= list.programs.length) return;
  [list.programs[current], list.programs[to]] = [list.programs[to], list.programs[current]];
  current = to;
  renderPrograms();
  $('programs').focus();
}

function togglePowerOn() {
  if (current < 0) {
    list.programs.push(list.powerOn);
    list.powerOn = null;
    current = list.programs.length - 1;
  } else if (program()) {
    if (list.powerOn) list.programs.push(list.powerOn);
    list.powerOn = list.programs.splice(current, 1)[0];
    current = -1;
  }
  renderPrograms();
  showProgram();
}

// ---- sending

function canChange() {
  return session && session.role !== 'viewer';
}

function sendable() {
  if (!$('send')) return;
  $('send').disabled = !(list && problems.size === 0 && $('list-name').value.trim() !== '');
}

function sendState(text, bad) {
  $('send-state').textContent = text;
  $('send-state').className = bad ? 'error' : '';
}

async function send() {
  if (!(await saveList())) return;
  try {
    const answer = await api('POST', '/api/publish', {list: list.name, screens: [...chosen]});
    sendState(T.sent + ': ' + answer.screens.join(', '));
  } catch (e) {
    sendState(e.message, true);
  }
}

async function message(command) {
  const body = {screens: [...chosen]};
  if (command !== 'reset') {
    body.text = $('message').value;
    // How long, as barscreen-cli live --for takes it; the server makes it the end.
    const length = $('message-for').value.trim();
    if (length) body.for = length;
  }
  try {
    const answer = await api('POST', '/api/' + command, body);
    const until = answer.until ? ' ' + T.until + ' ' + new Date(answer.until).toLocaleString() : '';
    sendState(T.sent + ': ' + answer.screens.join(', ') + until);
  } catch (e) {
    sendState(e.message, true);
  }
}

async function loadRecord() {
  const entries = await api('GET', '/api/record');
  const body = $('record').tBodies[0];
  const part = document.createDocumentFragment();
  for (const e of entries.slice(-50).reverse()) {
    const row = document.createElement('tr');
    const results = Object.entries(e.results).map(([k, v]) => k + ': ' + v).join(', ');
    for (const text of [shownTime(e.time), e.user, e.command + ' ' + e.what, e.screens.join(', '), results])
      row.insertCell().textContent = text;
    part.append(row);
  }
  body.replaceChildren(part);
}

// ---- start

async function start() {
  $('login').hidden = true;
  $('console').hidden = false;
  $('logout').hidden = false;
  $('who').textContent = session.user + ' (' + session.role + ')';
  if (!canChange()) {
    // A viewer is shown no control that changes anything.
    for (const e of document.querySelectorAll('.operator')) e.remove();
    $('who').textContent += ' ' + T.viewerNote;
  }
  newList();
  await Promise.all([loadScreens(), loadLibrary(), loadRecord()]);
  watch();
}

function wire() {
  $('logout').addEventListener('click', async () => {
    // The server closes the page's socket with the session: not to be taken for a session
    // that ended by itself.
    if (socket) {
      socket.onclose = null;
      socket.close();
    }
    await api('DELETE', '/api/session').catch(() => {});
    session = null;
    location.reload();
  });
  $('filter').addEventListener('input', applyFilter);
  $('site-filter').addEventListener('change', applyFilter);
  $('select-all').addEventListener('click', () => select(() => true));
  $('select-none').addEventListener('click', () => select(() => false));
  $('open-list').addEventListener('click', openFromLibrary);
  $('new-list').addEventListener('click', newList);
  $('programs').addEventListener('change', () => { current = Number($('programs').value); showProgram(); });
  $('text').addEventListener('input', edited);
  attribute('mode', 'mode', (e) => Number(e.value));
  attribute('speed', 'speed', (e) => Number(e.value));
  attribute('delay', 'delay', (e) => Number(e.value));
  attribute('date', 'date', (e) => e.checked);
  $('paint').addEventListener('click', paint);
  if (!canChange()) return;
  $('list-name').addEventListener('input', sendable);
  $('list-width').addEventListener('change', () => { list.width = Number($('list-width').value) * 16; preview(); });
  $('save-list').addEventListener('click', saveList);
  $('remove-list').addEventListener('click', async () => {
    try {
      await api('DELETE', '/api/lists/' + encodeURIComponent($('list-name').value.trim()));
      await loadLibrary();
      newList();
    } catch (e) { listState(e.message, true); }
  });
  $('upload-list').addEventListener('change', () => fileInto($('upload-list'), '/file', 'application/octet-stream'));
  $('convert-text').addEventListener('change', () => fileInto($('convert-text'), '/convert', 'text/plain'));
  $('from-screen').addEventListener('click', async () => {
    const name = $('list-name').value.trim();
    try {
      await api('POST', '/api/lists/' + encodeURIComponent(name) + '/from-screen', {screen: [...chosen][0] || ''});
      await loadLibrary(name);
      openList(await api('GET', '/api/lists/' + encodeURIComponent(name)));
    } catch (e) { listState(e.message, true); }
  });
  $('add-program').addEventListener('click', () => {
    list.programs.push(emptyProgram());
    current = list.programs.length - 1;
    renderPrograms();
    showProgram();
    $('text').focus();
  });
  $('remove-program').addEventListener('click', () => {
    if (current < 0) list.powerOn = null; else list.programs.splice(current, 1);
    problems = new Map();
    current = Math.min(current, list.programs.length - 1);
    renderPrograms();
    showProgram();
  });
  $('up-program').addEventListener('click', () => move(-1));
  $('down-program').addEventListener('click', () => move(1));
  $('power-on').addEventListener('click', togglePowerOn);
  $('send').addEventListener('click', send);
  for (const command of ['live', 'insert', 'reset']) $(command).addEventListener('click', () => message(command));
}

(async () => {
  await loadTexts();
  try {
    session = await api('GET', '/api/session');
  } catch (e) {
    session = null;
  }
  if (session) {
    wire();
    await start();
  } else {
    $('login').hidden = false;
    $('login-user').focus();
    wireLogin();
  }
})();

// The rest is wired once the role is known: a viewer's page has no changing control to wire.
function wireLogin() {
  const form = $('login');
  form.onsubmit = async (event) => {
    event.preventDefault();
    try {
      session = await api('POST', '/api/session', {user: $('login-user').value, password: $('login-password').value});
      $('login-error').textContent = '';
      form.onsubmit = null;
      wire();
      await start();
    } catch (e) {
      $('login-error').textContent = e.message;
    }
  };
}
