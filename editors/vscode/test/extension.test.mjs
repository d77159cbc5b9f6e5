// extension.js against stand-ins for the editor and the client library: it
// starts `<scenarioTool.path> lsp` for both languages, names the setting when
// the program cannot start, and starts again when the setting changes.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import Module, { createRequire } from 'node:module';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

const require = createRequire(import.meta.url);
const here = dirname(fileURLToPath(import.meta.url));

function stubs({ path, startFails }) {
  const seen = { clients: [], errors: [], stopped: 0, configListeners: [] };
  const vscode = {
    workspace: {
      getConfiguration: (section) => ({ get: (key) => (section === 'scenarioTool' && key === 'path' ? seen.path : undefined) }),
      createFileSystemWatcher: (glob) => ({ glob }),
      onDidChangeConfiguration: (listener) => {
        seen.configListeners.push(listener);
        return { dispose() {} };
      },
    },
    window: { showErrorMessage: (message) => seen.errors.push(message) },
  };
  class LanguageClient {
    constructor(id, name, serverOptions, clientOptions) {
      Object.assign(this, { id, name, serverOptions, clientOptions });
      seen.clients.push(this);
    }
    async start() {
      if (startFails) throw new Error('spawn scenario_tool ENOENT');
    }
    async stop() {
      ++seen.stopped;
    }
  }
  seen.path = path;
  return { seen, modules: { vscode, 'vscode-languageclient/node': { LanguageClient, TransportKind: { stdio: 0 } } } };
}

// Loads a fresh extension.js whose `require` of the two modules gets the stand-ins.
function load(modules) {
  const original = Module._load;
  Module._load = function (request, ...rest) {
    return request in modules ? modules[request] : original.call(this, request, ...rest);
  };
  try {
    const file = require.resolve(join(here, '..', 'extension.js'));
    delete require.cache[file];
    return require(file);
  } finally {
    Module._load = original;
  }
}

test('starts the configured program with "lsp" for both languages, files and new buffers', async () => {
  for (const [setting, command] of [[undefined, 'scenario_tool'], ['  ', 'scenario_tool'],
                                    ['C:\\Tools\\scenario_tool.exe', 'C:\\Tools\\scenario_tool.exe']]) {
    const { seen, modules } = stubs({ path: setting });
    const context = { subscriptions: [] };
    await load(modules).activate(context);
    assert.equal(seen.clients.length, 1);
    const [client] = seen.clients;
    assert.deepEqual({ command: client.serverOptions.command, args: client.serverOptions.args },
                     { command, args: ['lsp'] });
    const selector = client.clientOptions.documentSelector;
    for (const language of ['scenario-line', 'scenario-train']) {
      for (const scheme of ['file', 'untitled']) {
        assert.ok(selector.some((s) => s.language === language && s.scheme === scheme), `${language} ${scheme}`);
      }
    }
    assert.deepEqual(seen.errors, []);
    for (const d of context.subscriptions) await d.dispose();
  }
});

test('a program that cannot start: one message naming the setting', async () => {
  const { seen, modules } = stubs({ path: '/nowhere/scenario_tool', startFails: true });
  await load(modules).activate({ subscriptions: [] });
  assert.equal(seen.errors.length, 1);
  assert.match(seen.errors[0], /scenarioTool\.path/);
  assert.match(seen.errors[0], /\/nowhere\/scenario_tool lsp/);
});

test('a changed path stops the running server and starts the new one', async () => {
  const { seen, modules } = stubs({ path: 'first_tool' });
  const extension = load(modules);
  await extension.activate({ subscriptions: [] });
  seen.path = 'second_tool';
  for (const listener of seen.configListeners) {
    await listener({ affectsConfiguration: (key) => key === 'editor.fontSize' });
  }
  assert.equal(seen.clients.length, 1, 'another setting restarts nothing');
  for (const listener of seen.configListeners) {
    await listener({ affectsConfiguration: (key) => key === 'scenarioTool.path' });
  }
  assert.equal(seen.stopped, 1);
  assert.deepEqual(seen.clients.map((c) => c.serverOptions.command), ['first_tool', 'second_tool']);
  await extension.deactivate();
  assert.equal(seen.stopped, 2);
});
