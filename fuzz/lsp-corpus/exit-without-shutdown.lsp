Content-Length: 102

{"jsonrpc": "2.0", "id": 1, "method": "initialize", "params": {"processId": null, "capabilities": {}}}Content-Length: 36

{"jsonrpc": "2.0", "method": "exit"}