Content-Length: 44

{"jsonrpc":"2.0","id":5,"method":"shutdown"}Content-Length: 40

{"jsonrpc":"2.0","method":"initialized"}Content-Length: 133

{"jsonrpc":"2.0","id":1,"method":"initialize","params":{"processId":null,"capabilities":{},"initializationOptions":{"debounceMs":0}}}Content-Length: 133

{"jsonrpc":"2.0","id":1,"method":"initialize","params":{"processId":null,"capabilities":{},"initializationOptions":{"debounceMs":0}}}Content-Length: 43

{"jsonrpc":"2.0","id":3,"method":"foo/bar"}Content-Length: 34

{"jsonrpc":"2.0","method":"$/foo"}Content-Length: 41

{"jsonrpc":"2.0","id":4,"method":"$/foo"}Content-Length: 44

{"jsonrpc":"2.0","id":6,"method":"shutdown"}Content-Length: 145

{"jsonrpc":"2.0","id":7,"method":"textDocument/hover","params":{"textDocument":{"uri":"file:///s/line.txt"},"position":{"line":0,"character":0}}}Content-Length: 33

{"jsonrpc":"2.0","method":"exit"}