-- Neovim's own LSP client against `scenario_tool lsp`, run headless by
-- scripts/test-step-50-editors.sh:
--   nvim --headless -u NONE -i NONE --cmd 'set rtp^=editors/neovim' -c 'luafile this'
-- Environment: SCENARIO_TOOL (the tool), WORK (an empty folder), ARTIFACTS
-- (where nvim-lsp.txt collects one line per assertion), ENCODING ("utf-16",
-- the default, or "utf-8", offered as offsetEncoding), LSP ("0" when the tool
-- has no lsp command yet: only the editor's own part runs).
-- The carried texts get planted problems written as code page 1252 bytes; the
-- diagnostics must equal `check --format json` of the same files.
local tool = assert(os.getenv('SCENARIO_TOOL'), 'SCENARIO_TOOL')
local work = assert(os.getenv('WORK'), 'WORK')
local artifacts = assert(os.getenv('ARTIFACTS'), 'ARTIFACTS')
local encoding = os.getenv('ENCODING') or 'utf-16'
local with_server = os.getenv('LSP') ~= '0'

local report = {}
local failed = false
local function say(status, name, why)
  local line = string.format('%s - [%s] %s%s', status, encoding, name, why and (': ' .. why) or '')
  report[#report + 1] = line
  if status == 'not ok' then failed = true end
end
local function check(name, fn)
  local ok, err = pcall(fn)
  if ok then say('ok', name) else say('not ok', name, tostring(err)) end
  return ok
end
local function finish()
  local file = io.open(artifacts .. '/nvim-lsp.txt', 'a')
  file:write(table.concat(report, '\n'), '\n')
  file:close()
  vim.cmd(failed and 'cquit 1' or 'qall!')
end

local function read_bytes(path)
  local f = assert(io.open(path, 'rb'))
  local s = f:read('*a')
  f:close()
  return s
end
local function write_bytes(path, s)
  local f = assert(io.open(path, 'wb'))
  f:write(s)
  f:close()
end
local function run(args)
  local out = vim.fn.system(args)
  return out, vim.v.shell_error
end
-- Replaces exactly one occurrence, so that a change in the carried texts
-- shows here rather than as a silently unplanted problem.
local function plant(text, from, to)
  local s, e = text:find(from, 1, true)
  assert(s and not text:find(from, e + 1, true), 'not exactly once: ' .. from)
  return text:sub(1, s - 1) .. to .. text:sub(e + 1)
end

-- The scenario with its problems.
local dir = work .. '/sc'
vim.fn.mkdir(work, 'p')
local _, status = run({ tool, 'example', dir })
assert(status == 0, 'example failed')
local train = read_bytes(dir .. '/train.txt')
train = plant(train, '\nsabbia,', '\nsabbai,')                                   -- unknown-key
train = plant(train, 'velocita,   0,    30', 'velocita, 0, 12.5')                 -- not-whole-number
train = plant(train, 'velocita,  20750,    95', 'velocita,  20750,    92')        -- stored-otherwise
local signal = 'segnale,    2850,   1, 4, 1,  0, 0,    0,  0,0,0, 0\r\n'
train = plant(train, signal, signal .. signal)                                    -- cell-taken, with a note
write_bytes(dir .. '/train.txt', train)
local line = read_bytes(dir .. '/line.txt')
line = plant(line, '[fine]\r\n', '')                                              -- no-end-header
-- A problem after a character outside ASCII: its column counts characters.
line = plant(line, 'cartello_indicatore,  144000,   (BIVIO GRESSA)',
             'cartello_indicatore, 144000, (BIVIO GR\200SSA), 7')   -- \200: È
write_bytes(dir .. '/line.txt', line)

vim.cmd('edit ' .. vim.fn.fnameescape(dir .. '/line.txt'))
local line_buf = vim.api.nvim_get_current_buf()
vim.cmd('edit ' .. vim.fn.fnameescape(dir .. '/train.txt'))
local train_buf = vim.api.nvim_get_current_buf()

local function find_line(buf, pattern)
  for i, text in ipairs(vim.api.nvim_buf_get_lines(buf, 0, -1, false)) do
    if text:find(pattern) then return i - 1, text end
  end
  error('no line matches ' .. pattern)
end

-- The editor's part: no server needed.
check('file types, code page 1252 and line ends', function()
  assert(vim.bo[line_buf].filetype == 'scenario-line', vim.bo[line_buf].filetype)
  assert(vim.bo[train_buf].filetype == 'scenario-train', vim.bo[train_buf].filetype)
  for _, buf in ipairs({ line_buf, train_buf }) do
    assert(vim.bo[buf].fileencoding == 'cp1252', vim.bo[buf].fileencoding)
    assert(vim.bo[buf].fileformat == 'dos', vim.bo[buf].fileformat)
  end
  local _, text = find_line(line_buf, '^cartello_indicatore')
  assert(text:find('GRÈSSA', 1, true), text)
end)
check('highlighting: key word, header, number, station name', function()
  local function group(buf, lnum, col)
    return vim.api.nvim_buf_call(buf, function()
      return vim.fn.synIDattr(vim.fn.synID(lnum + 1, col + 1, 1), 'name')
    end)
  end
  local l, text = find_line(train_buf, '^stazione,.*PORTELLA')
  assert(group(train_buf, l, 0) == 'scenarioKey', group(train_buf, l, 0))
  assert(group(train_buf, l, text:find('16400') - 1) == 'scenarioNumber')
  assert(group(train_buf, l, text:find('PORTELLA') - 1) == 'scenarioStationName')
  local h = find_line(train_buf, '^%[stazioni%]')
  assert(group(train_buf, h, 1) == 'scenarioHeader', group(train_buf, h, 1))
end)

if not with_server then
  for name in pairs({ diagnostics = 1, hover = 1, completion = 1, symbols = 1, code_action = 1,
                      formatting = 1, edit = 1, exit = 1 }) do
    say('skip', name, 'the tool has no lsp command yet')
  end
  finish()
  return
end

-- The server. Each publication's version is kept: a result must carry the
-- version it was made from, and a quick fix is offered only on diagnostics of
-- the current version.
local published_version = {}
local publish = vim.lsp.handlers['textDocument/publishDiagnostics']
vim.lsp.handlers['textDocument/publishDiagnostics'] = function(err, result, ctx, config)
  if result then published_version[result.uri] = result.version end
  return publish(err, result, ctx, config)
end
local function is_current(buf)
  return published_version[vim.uri_from_bufnr(buf)] == vim.lsp.util.buf_versions[buf]
end
local function versions(buf)
  return string.format('diagnostics of version %s, the text at %s',
    tostring(published_version[vim.uri_from_bufnr(buf)]), tostring(vim.lsp.util.buf_versions[buf]))
end
local function wait_published(buf)
  assert(vim.wait(10000, function() return is_current(buf) end, 20), versions(buf))
end

local capabilities = vim.lsp.protocol.make_client_capabilities()
if encoding == 'utf-8' then capabilities.offsetEncoding = { 'utf-8', 'utf-16' } end
local exit_code = nil
require('scenario_tool').setup({
  cmd = { tool, 'lsp' },
  debounce_ms = 50,
  capabilities = capabilities,
  on_exit = function(code) exit_code = code end,
})
local client = nil
local started = vim.wait(10000, function()
  local id = require('scenario_tool').client_id()
  client = id and vim.lsp.get_client_by_id(id)
  return client ~= nil and client.initialized == true
end, 20)
if not check('the server starts and answers initialize', function()
  assert(started, 'no initialized client within 10 s (exit code ' .. tostring(exit_code) .. ')')
  assert(client.offset_encoding == encoding, 'talks ' .. tostring(client.offset_encoding))
end) then
  finish()
  return
end

local kSeverity = { error = vim.diagnostic.severity.ERROR, warning = vim.diagnostic.severity.WARN }

-- check's verdict on a folder as "line:col severity rule" per text, sorted;
-- the column as the buffer holds it (cp1252 column = character index).
local function expected(folder)
  local out = run({ tool, 'check', folder, '--format', 'json' })
  local by_text = { line = {}, train = {} }
  for _, d in ipairs(vim.fn.json_decode(out)) do
    local which = d.file:match('line%.txt$') and 'line' or 'train'
    local buf = which == 'line' and line_buf or train_buf
    local lnum = math.max(d.line - 1, 0)
    local text = vim.api.nvim_buf_get_lines(buf, lnum, lnum + 1, false)[1] or ''
    local col = d.line == 0 and 0 or vim.str_byteindex(text, math.max(d.column - 1, 0))
    table.insert(by_text[which], string.format('%d:%d %d %s', lnum, col, kSeverity[d.severity], d.rule))
  end
  table.sort(by_text.line)
  table.sort(by_text.train)
  return by_text
end
local function shown(buf)
  local out = {}
  for _, d in ipairs(vim.diagnostic.get(buf)) do
    local code = d.code or (d.user_data and d.user_data.lsp and d.user_data.lsp.code)
    table.insert(out, string.format('%d:%d %d %s', d.lnum, d.col, d.severity, tostring(code)))
  end
  table.sort(out)
  return out
end
local function same_diagnostics(folder)
  local want = expected(folder)
  local ok = vim.wait(10000, function()
    return is_current(line_buf) and is_current(train_buf) and vim.deep_equal(shown(line_buf), want.line)
      and vim.deep_equal(shown(train_buf), want.train)
  end, 50)
  assert(ok, 'line.txt: ' .. versions(line_buf) .. '; train.txt: ' .. versions(train_buf) .. '\nline.txt shows\n  ' .. table.concat(shown(line_buf), '\n  ') .. '\ncheck says\n  '
    .. table.concat(want.line, '\n  ') .. '\ntrain.txt shows\n  ' .. table.concat(shown(train_buf), '\n  ')
    .. '\ncheck says\n  ' .. table.concat(want.train, '\n  '))
  assert(#want.line > 0 and #want.train > 0, 'the planted problems are missing from check')
end
-- Both buffers as they stand, written as the editor saves them, into `folder`.
local function save_copy(folder)
  vim.fn.mkdir(folder, 'p')
  for _, b in ipairs({ { line_buf, 'line.txt' }, { train_buf, 'train.txt' } }) do
    vim.api.nvim_buf_call(b[1], function()
      vim.cmd('silent keepalt write! ' .. vim.fn.fnameescape(folder .. '/' .. b[2]))
    end)
  end
end
local function request(buf, method, params)
  local replies, err = vim.lsp.buf_request_sync(buf, method, params, 5000)
  assert(replies, method .. ': ' .. tostring(err))
  for _, reply in pairs(replies) do
    assert(not reply.error, method .. ': ' .. vim.inspect(reply.error))
    return reply.result
  end
end
local function at(buf, lnum, col)
  return { textDocument = { uri = vim.uri_from_bufnr(buf) }, position = { line = lnum, character = col } }
end
local function hover_text(result)
  assert(result and result.contents, 'no hover')
  local c = result.contents
  if type(c) == 'string' then return c end
  if c.value then return c.value end
  local parts = {}
  for _, p in ipairs(c) do parts[#parts + 1] = type(p) == 'string' and p or p.value end
  return table.concat(parts, '\n')
end

check('diagnostics equal check --format json', function() same_diagnostics(dir) end)

check('hover on a key word and on values', function()
  local l = find_line(train_buf, '^stazione,')
  local first_line = run({ tool, 'explain', 'stazione' }):match('^[^\n]*')
  local text = hover_text(request(train_buf, 'textDocument/hover', at(train_buf, l, 2)))
  assert(text:find(first_line, 1, true), text)
  local s, t = find_line(train_buf, '^velocita,  20750,')
  text = hover_text(request(train_buf, 'textDocument/hover', at(train_buf, s, t:find('92') - 1)))
  for _, want in ipairs({ 'speed_kmh', 'km/h', 'stored as 90' }) do
    assert(text:find(want, 1, true), want .. ' not in ' .. text)
  end
  local g, u = find_line(train_buf, '^segnale,    2850,')
  text = hover_text(request(train_buf, 'textDocument/hover', at(train_buf, g, u:find('2850') - 1)))
  assert(text:find('cell', 1, true), text)
end)

check('document symbols list every station', function()
  local result = request(train_buf, 'textDocument/documentSymbol', { textDocument = { uri = vim.uri_from_bufnr(train_buf) } })
  local names = {}
  local function walk(symbols)
    for _, s in ipairs(symbols or {}) do
      names[s.name] = true
      walk(s.children)
    end
  end
  walk(result)
  for _, text in ipairs(vim.api.nvim_buf_get_lines(train_buf, 0, -1, false)) do
    local name = text:match('^stazione,.*,%s*([^,]-)%s*$')
    if name then assert(names[name], 'no symbol ' .. name) end
  end
end)

check('completion under [stazioni] offers its key words', function()
  local h = find_line(train_buf, '^%[stazioni%]')
  vim.api.nvim_buf_set_lines(train_buf, h + 1, h + 1, false, { '' })
  local ok, err = pcall(function()
    local result = request(train_buf, 'textDocument/completion', at(train_buf, h + 1, 0))
    local items = result.items or result
    assert(items[1] and items[1].label == 'stazione', 'first: ' .. vim.inspect(items[1]))
    for _, item in ipairs(items) do assert(item.label ~= 'pendenza', 'a line key word offered') end
  end)
  vim.api.nvim_buf_set_lines(train_buf, h + 1, h + 2, false, {})
  assert(ok, err)
end)

check('a code action mends the misspelt key word, and the diagnostics follow the edit', function()
  local l = find_line(train_buf, '^sabbai,')
  wait_published(train_buf)
  local lsp_diagnostics = vim.lsp.diagnostic.get_line_diagnostics(train_buf, l)
  assert(#lsp_diagnostics > 0, 'no diagnostic on the sabbai row')
  local params = {
    textDocument = { uri = vim.uri_from_bufnr(train_buf) },
    range = { start = { line = l, character = 0 }, ['end'] = { line = l, character = 6 } },
    context = { diagnostics = lsp_diagnostics },
  }
  local actions = request(train_buf, 'textDocument/codeAction', params) or {}
  local action = nil
  for _, a in ipairs(actions) do if a.edit then action = action or a end end
  assert(action, 'no action with an edit: ' .. vim.inspect(actions))
  vim.lsp.util.apply_workspace_edit(action.edit, client.offset_encoding)
  local text = vim.api.nvim_buf_get_lines(train_buf, l, l + 1, false)[1]
  assert(text:find('^sabbia,'), text)
  save_copy(work .. '/edit')
  same_diagnostics(work .. '/edit')
end)

check('formatting changes only blanks and keeps what the builder writes', function()
  save_copy(work .. '/before')
  local before = vim.api.nvim_buf_get_lines(train_buf, 0, -1, false)
  vim.api.nvim_set_current_buf(train_buf)
  vim.lsp.buf.formatting_sync(nil, 5000)
  local after = vim.api.nvim_buf_get_lines(train_buf, 0, -1, false)
  assert(#after == #before, #before .. ' lines became ' .. #after)
  local changed = 0
  for i = 1, #before do
    assert(before[i]:gsub('[ \t]', '') == after[i]:gsub('[ \t]', ''), 'line ' .. i .. ': ' .. after[i])
    if before[i] ~= after[i] then changed = changed + 1 end
  end
  assert(changed > 0, 'formatting changed nothing')
  save_copy(work .. '/after')
  local outs = {}
  for _, which in ipairs({ 'before', 'after' }) do
    local out = work .. '/out-' .. which
    local _, code = run({ tool, 'compile', work .. '/' .. which, '--scenario', 'LORVENA', '--train',
                          'KQ3390', '--out', out })
    outs[which] = { dir = out, code = code }
  end
  assert(outs.before.code == outs.after.code, 'compile status ' .. outs.before.code .. ' became ' .. outs.after.code)
  local files = vim.fn.readdir(outs.before.dir)
  assert(#files >= 3, 'compile wrote ' .. #files .. ' files')
  for _, name in ipairs(files) do
    assert(read_bytes(outs.before.dir .. '/' .. name) == read_bytes(outs.after.dir .. '/' .. name), name .. ' differs')
  end
end)

check(':ScenarioDiff lists the changes since the last commit in the quickfix list', function()
  if vim.fn.executable('git') ~= 1 then
    say('ok', ':ScenarioDiff (skipped: no git)')
    return
  end
  -- The texts on disk are the commit; the buffers, edited and unsaved, are
  -- compared with it.
  local git = { 'git', '-C', dir, '-c', 'user.name=t', '-c', 'user.email=t@example.invalid' }
  for _, args in ipairs({ { 'init', '-q' }, { 'add', 'line.txt', 'train.txt' }, { 'commit', '-q', '-m', 'c' } }) do
    local out, code = run(vim.list_extend(vim.deepcopy(git), args))
    assert(code == 0, table.concat(args, ' ') .. ': ' .. out)
  end
  local l, text = find_line(train_buf, '^segnale,%s*30300,')
  vim.api.nvim_buf_set_lines(train_buf, l, l + 1, false, { (text:gsub('30300', '30500', 1)) })
  vim.fn.setqflist({}, 'r')
  vim.api.nvim_set_current_buf(train_buf)
  vim.cmd('ScenarioDiff')
  local entry = nil
  assert(vim.wait(10000, function()
    for _, e in ipairs(vim.fn.getqflist()) do
      if e.text:find('30.300 → 30.500 moved +200 m', 1, true) then entry = e end
    end
    return entry ~= nil
  end, 20), 'no moved signal in ' .. vim.inspect(vim.fn.getqflist()))
  assert(entry.bufnr == train_buf and entry.lnum == l + 1, vim.inspect(entry))
end)

check('the server ends with status 0 when the client stops it', function()
  vim.lsp.stop_client(client.id)
  assert(vim.wait(10000, function() return exit_code ~= nil end, 20), 'the server did not exit')
  assert(exit_code == 0, 'exit status ' .. tostring(exit_code))
end)

finish()
